// The numbers and texts of the rsync bridge's requests and answers, written the same way
// by the bridge (a Windows program) and by the harness that serves it: a number as 4
// bytes, little-endian; a text as its length and its bytes.
#pragma once

#include <cstdint>
#include <string>

inline void put_number(std::string& out, std::uint32_t n)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
}

inline void put_text(std::string& out, const std::string& text)
{
    put_number(out, static_cast<std::uint32_t>(text.size()));
    out += text;
}
