// Helpers of the fuzz targets.
#include "fuzz_support.h"

#include <allegro.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <vector>

void require(bool holds, const char* property)
{
    if (holds)
        return;
    std::fprintf(stderr, "property broken: %s\n", property);
    std::abort();
}

const std::string& scratch_directory()
{
    static const std::string path = [] {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                              "/quorvel-fuzz-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) == nullptr)
            throw std::runtime_error("cannot make a scratch directory");
        return std::string(buffer.data());
    }();
    return path;
}

void write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void set_up_library()
{
    set_uformat(U_UTF8);
    install_allegro(SYSTEM_NONE, &errno, atexit);
}

std::string as_c_string(const std::string& bytes)
{
    return std::string(bytes.c_str());
}

bool continuation_byte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

utc_time consume_utc_time(FuzzedDataProvider& input)
{
    utc_time when;
    when.year = input.ConsumeIntegralInRange(1970, 9999);
    when.month = input.ConsumeIntegralInRange(1, 12);
    when.day = input.ConsumeIntegralInRange(1, 31);
    when.hour = input.ConsumeIntegralInRange(0, 23);
    when.minute = input.ConsumeIntegralInRange(0, 59);
    when.second = input.ConsumeIntegralInRange(0, 60);
    return when;
}

std::string swap_ascii_case(std::string text)
{
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::vector<std::string> nonempty_pieces(const std::string& text, const std::string& separators)
{
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        if (separators.find(c) == std::string::npos) {
            piece += c;
        } else if (!piece.empty()) {
            pieces.push_back(piece);
            piece.clear();
        }
    }
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}
