// The configuration file's encoding: the bytes as they were saved, turned into the UTF-8
// text the configuration reader takes.
#pragma once

#include <functional>
#include <optional>
#include <string>

// Reads text in a legacy 8-bit code page as UTF-8; no value when there is none.
using legacy_text_reader = std::function<std::optional<std::string>(const std::string&)>;

// The file's text as UTF-8, before any line is parsed:
// - UTF-16 with its byte-order mark, little-endian (FF FE, what Notepad saves as
//   "Unicode" and PowerShell 5 writes) or big-endian (FE FF): converted, an unpaired
//   surrogate or an odd last byte read as U+FFFD;
// - a UTF-8 byte-order mark is dropped;
// - text that is not valid UTF-8 is read with legacy_reader when it gives a value (on
//   Windows the ANSI code page); otherwise the bytes stay as they are.
std::string config_text_as_utf8(const std::string& bytes, const legacy_text_reader& legacy_reader);

// config_text_as_utf8 with this system's legacy code page (the ANSI code page on
// Windows; none elsewhere).
std::string config_text_as_utf8(const std::string& bytes);

// True when the bytes are well-formed UTF-8 throughout (no overlong forms, surrogates or
// values past U+10FFFF).
bool is_valid_utf8(const std::string& bytes);
