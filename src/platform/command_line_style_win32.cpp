// Options on Windows command lines: "/word" is an option, as in the system's own programs.
#include "platform/command_line_style.h"

bool slash_words_are_options()
{
    return true;
}
