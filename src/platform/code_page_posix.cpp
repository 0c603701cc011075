// The ANSI code page on POSIX systems: there is none.
#include "platform/code_page.h"

std::optional<std::string> ansi_code_page_to_utf8(const std::string&)
{
    return std::nullopt;
}
