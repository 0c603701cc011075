// Tests of the configuration reader's own rules, beside the comparison with the library's
// reader in config_differential_test.cpp.
#include "run/config_reader.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

std::string found(const config_table& table, const std::string& section, const std::string& key)
{
    const std::string* value = find_config_entry(table, section, key);
    return value == nullptr ? "fallback" : *value;
}

std::string value_of(const std::string& text, const std::string& section, const std::string& key)
{
    return found(parse_config_text(text), section, key);
}

bool plain(char c)
{
    return static_cast<unsigned char>(c) < 0x80;
}

}  // namespace

// A file saved as Latin-1 (Windows Notepad's "ANSI"): every line reads as written, and
// each value keeps its bytes, so on a system whose file names are bytes the path reaches
// the folder of that name.
TEST(ConfigReader, BytesThatAreNotUtf8StandForThemselves)
{
    struct row {
        std::string text;
        const char* section;
        const char* key;
        std::string expected;
    };
    const row rows[] = {
        {"[dir0]\npath = /srv/Caf\xe9\nlabel = docs\n", "dir0", "path", "/srv/Caf\xe9"},
        {"[dir0]\npath = /srv/Caf\xe9\nlabel = docs\n", "dir0", "label", "docs"},
        {"[dir0]\npath = /srv/Caf\xe9\r\nlabel = docs\r\n", "dir0", "label", "docs"},
        {"[dir0]\npath = /srv/\x80x\nlabel = docs\n", "dir0", "path", "/srv/\x80x"},
        {"a = <\x80>\nb = 2\n", "", "a", "<\x80>"},
        {"a = x\xc3\nb = 2\n", "", "a", "x\xc3"},
        {"a = x\xc3\nb = 2\n", "", "b", "2"},
        {"a = x\xe2\x82\r\nb = 2\n", "", "b", "2"},
        {"a = x\xf0\x9f\x98\nb = 2\n", "", "b", "2"},
        {"a = \xc0\x80kept\n", "", "a", "\xc0\x80kept"},
        {"a = \xed\xa0\x80 surrogate\n", "", "a", "\xed\xa0\x80 surrogate"},
        {"a = \xf8\x88\x80\x80\x80\n", "", "a", "\xf8\x88\x80\x80\x80"},
        {"a = last\xc3", "", "a", "last\xc3"},
        {"a = \xa0 \xa0\n", "", "a", "\xa0 \xa0"},
        {"k\xe9y = 1\n", "", "k\xe9y", "1"},
        {"K\xe9Y = 1\n", "", "k\xe9y", "1"},
        {"k\xe9y = 1\n", "", "k", "fallback"},
        {"k\xe9y = 1\n", "", "k\xc3\xa9y", "fallback"},
        {"[s\xe9]\na = 1\n", "s\xe9", "a", "1"},
        {"[s\xe9]\na = 1\n", "s", "a", "fallback"},
        {"x\xe9=\xe9\n", "", "x\xe9", "\xe9"},
        {"x\xe9 # = 1\n", "", "x\xe9", "# = 1"},
        {"\xe9# = 1\n", "", "\xe9", "# = 1"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(value_of(r.text, r.section, r.key), r.expected)
            << "file \"" << r.text << "\", section " << r.section << ", key " << r.key;
    }
}

// Whatever bytes that are not UTF-8 stand in names and values, and wherever in them,
// every line reads as it would without them, and each value and name keeps them.
TEST(ConfigReader, BytesThatAreNotUtf8ChangeNoOtherLine)
{
    // The last two bring a blank and an "=" with them: only values take those.
    const std::string pieces[] = {"\xe9", "\x80", "\xc3", "\xe2\x82", "\xff\xfe", "\xc0\x80",
                                  "\xed\xa0\x80", "\xf8\x88\x80\x80\x80", "\xc3 ", "\xe2\x82="};
    const std::size_t name_pieces = std::size(pieces) - 2;
    const char* const line_ends[] = {"\n", "\r\n", "\r"};
    std::mt19937 random(11);
    auto piece = [&] { return pieces[random() % std::size(pieces)]; };
    auto name_piece = [&] { return pieces[random() % name_pieces]; };
    for (int round = 0; round < 300; ++round) {
        struct entry {
            std::string section, key, value;
        };
        std::vector<entry> written;
        std::string text;
        std::string section;
        for (int line = 0; line < 12; ++line) {
            if (line % 4 == 0) {
                section = "s" + std::to_string(line) + (random() % 3 == 0 ? name_piece() : "");
                text += "[" + section + "]" + line_ends[random() % 3];
            }
            std::string key = "k" + std::to_string(line);
            if (random() % 3 == 0)
                key.insert(1, name_piece());
            std::string value = "v " + std::to_string(line);
            // Between plain characters, so that no two pieces make a character together.
            for (int i = random() % 3; i > 0; --i) {
                std::vector<std::size_t> places;
                for (std::size_t at = 0; at <= value.size(); ++at)
                    if ((at == 0 || plain(value[at - 1])) && (at == value.size() || plain(value[at])))
                        places.push_back(at);
                value.insert(places[random() % places.size()], piece());
            }
            // A value may end in a piece, but not in a blank or "=" a piece brought.
            if (value.back() == ' ' || value.back() == '=')
                value += "end";
            if (value.front() == ' ' || value.front() == '=')
                value.insert(0, "x");
            written.push_back({section, key, value});
            text += key + " = " + value + line_ends[random() % 3];
        }
        const config_table table = parse_config_text(text);
        for (const entry& e : written)
            EXPECT_EQ(found(table, e.section, e.key), e.value)
                << "file \"" << text << "\", section " << e.section << ", key " << e.key;
    }
}
