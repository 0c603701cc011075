// UTF-8 <-> UTF-16 at the Windows edge, through the program's own conversions.
#include "platform/wide_text_win32.h"

#include <cwchar>

#include "platform/text.h"

// The units of a char16_t string are copied one by one into a wstring, which works only when the
// two character types have the same width.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wide characters are UTF-16 units");

// utf8_to_wide gives no value for an empty text, which becomes an empty wstring here; malformed
// bytes arrive as replacement characters.
std::wstring to_wide(const std::string& text)
{
    std::optional<std::u16string> wide = utf8_to_wide(text);
    if (!wide)
        return std::wstring();
    return std::wstring(wide->begin(), wide->end());
}

// Takes the units up to the terminator; an empty text gives no value from wide_to_utf8, and that
// becomes an empty string.
std::string from_wide(const wchar_t* text)
{
    if (text == nullptr)
        return std::string();
    std::u16string wide(text, text + std::wcslen(text));
    return wide_to_utf8(wide).value_or(std::string());
}
