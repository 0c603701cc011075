// Text in the system's own 8-bit code page, which older Windows editors save in.
#pragma once

#include <optional>
#include <string>

// The bytes read in the system's ANSI code page, as UTF-8; no value on systems that have
// no such code page (text there is UTF-8 or bytes), or when the conversion fails.
std::optional<std::string> ansi_code_page_to_utf8(const std::string& bytes);
