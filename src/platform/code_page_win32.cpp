// Text in the ANSI code page on Windows, read with the system's converter.
#include "platform/code_page.h"

#include <windows.h>

#include "platform/wide_text_win32.h"

std::optional<std::string> ansi_code_page_to_utf8(const std::string& bytes)
{
    if (bytes.empty() || bytes.size() > 0x7FFFFFFF)
        return std::nullopt;
    const int size = static_cast<int>(bytes.size());
    int units = MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, nullptr, 0);
    if (units <= 0)
        return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    if (MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, wide.data(), units) != units)
        return std::nullopt;
    // A zero byte in the file ends the wide text early; the configuration ends there too.
    return from_wide(wide.c_str());
}
