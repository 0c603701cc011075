// Options on POSIX command lines: "/word" is a path.
#include "platform/command_line_style.h"

bool slash_words_are_options()
{
    return false;
}
