// The version test on Windows: GetVersion's word, top bit set for the non-NT family.
#include "platform/os_version.h"

#include <windows.h>

#include "platform/system_answers.h"

bool operating_system_supported()
{
    return version_word_supported(GetVersion());
}
