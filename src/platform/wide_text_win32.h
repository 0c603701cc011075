// The Windows edge of the program's UTF-8 text: wide-character strings for the ...W
// calls, made right before the call and read back right after it.
#pragma once

#include <string>

// The UTF-16 form of a UTF-8 text as the system's wchar_t string; empty for an empty text.
std::wstring to_wide(const std::string& text);

// The UTF-8 form of a zero-terminated wide text; empty for null or an empty text.
std::string from_wide(const wchar_t* text);
