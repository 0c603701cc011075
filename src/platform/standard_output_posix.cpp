// Standard output on POSIX systems: a terminal, file or pipe the program was given.
#include "platform/standard_output.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/stream_write_posix.h"

void use_parent_console()
{
    // A program started from a terminal has its streams there already.
}

bool standard_output_open()
{
    return fcntl(STDOUT_FILENO, F_GETFD) != -1;
}

bool standard_output_is_terminal()
{
    return isatty(STDOUT_FILENO) == 1;
}

bool write_standard_output(const std::string& text)
{
    // A reader such as a pager takes its time: waiting for it is what it expects.
    return write_stream(STDOUT_FILENO, text, -1);
}
