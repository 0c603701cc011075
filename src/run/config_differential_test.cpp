// Compares every lookup of the configuration reader with the library's own reader
// (set_config_file + get_config_string) over a table of tricky files and over generated
// ones, all well-formed UTF-8: both must give the same text for every section and key
// asked. (Where a byte is not UTF-8 the library's reader can lose a line end and the
// next name; the reader keeps such bytes as they stand: config_test.cpp.)
#include <allegro.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "run/config.h"
#include "run/config_encoding.h"
#include "run/config_reader.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// Returned for a missing or empty value; no file below holds this text.
const char* const fallback = "\x01(fallback)\x01";

// One question for both readers: a section name, which may be empty or carry brackets, and a key.
struct lookup {
    std::string section;
    std::string key;
};

// Printable ASCII other than backslash stays and every other byte becomes \xHH, so byte 0x0a shows
// as "\x0a" (hex[0], hex[10]); the backslash is escaped too, so the shown text reads back only one
// way.
std::string escaped(const std::string& text)
{
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    // Past 400 characters the text is cut and the byte count added, which keeps a failure on the
    // 100000-byte value readable.
    return out.size() > 400 ? out.substr(0, 400) + "...(" + std::to_string(text.size()) + " bytes)"
                            : out;
}

fs::path scratch_file()
{
    // The process id keeps test processes running side by side from sharing one file.
    return fs::temp_directory_path() / ("quorvel-config-diff-" + std::to_string(getpid()) + ".txt");
}

// Loads the text into both readers and compares the given lookups; returns how many
// lookups were compared.
int compare_lookups(const std::string& file_name, const std::string& text,
                    const std::vector<lookup>& lookups)
{
    fs::path path = scratch_file();
    // Our reader gets the raw bytes and converts them itself in load_configuration, as a run reads
    // the file.
    std::ofstream(path, std::ios::binary) << text;
    load_configuration(path.string());
    // The library reads the text as the program decodes the file's encoding before any
    // line is parsed (on Windows, text that is not UTF-8 is in the ANSI code page).
    std::ofstream(path, std::ios::binary | std::ios::trunc) << config_text_as_utf8(text);
    set_config_file(path.string().c_str());
    // The file is gone before any lookup, so each answer comes from what its reader loaded.
    fs::remove(path);
    int mismatches = 0;
    for (const lookup& l : lookups) {
        std::string library = get_config_string(l.section.c_str(), l.key.c_str(), fallback);
        std::string ours = config_value(l.section, l.key, fallback);
        // Every mismatch is counted but only the first five per file are printed; the function
        // returns the number of lookups, not of mismatches, so tests can assert that enough were
        // compared.
        if (ours != library && ++mismatches <= 5) {
            ADD_FAILURE() << file_name << ": section \"" << escaped(l.section) << "\" key \""
                          << escaped(l.key) << "\": library gives \"" << escaped(library)
                          << "\", reader gives \"" << escaped(ours) << "\"\n  file: \""
                          << escaped(text) << "\"";
        }
    }
    return static_cast<int>(lookups.size());
}

// Characters that the library's letter-case folding treats as one, by folded value.
const std::map<int, std::vector<int>>& case_classes()
{
    // Built once: each code from 1 below 0x3000 is filed under its utolower value, so 'A' and 'a'
    // share the entry of 'a'; code 0 is never a member, so vary_case never puts a NUL into a name.
    static const std::map<int, std::vector<int>> classes = [] {
        std::map<int, std::vector<int>> by_fold;
        for (int c = 1; c < 0x3000; ++c)
            by_fold[utolower(c)].push_back(c);
        return by_fold;
    }();
    return classes;
}

// The text with each character replaced by a random one that the library folds alike.
std::string vary_case(const std::string& text, std::mt19937& random)
{
    std::string out;
    const char* p = text.c_str();
    const char* end = p + text.size();
    // ugetx reads one character in the library's encoding and moves p past it; a NUL stops the
    // walk, so text after it is dropped.
    while (p < end && *p != '\0') {
        int c = ugetx(const_cast<char**>(&p));
        if (c == 0)
            break;
        // A character whose fold has no class keeps its value; otherwise any member of the class
        // may replace it, such as 'A' for 'a'.
        auto cls = case_classes().find(utolower(c));
        if (cls != case_classes().end() && !cls->second.empty())
            c = cls->second[random() % cls->second.size()];
        char bytes[8];
        // usetc writes the character's bytes and returns how many it wrote.
        int width = usetc(bytes, c);
        out.append(bytes, width);
    }
    return out;
}

// The lookups a run makes, for the first indexes.
void add_program_lookups(std::vector<lookup>& lookups, int indexes)
{
    // The five [default] keys that read_server_defaults asks for, in its order.
    for (const char* key : {"host", "share", "hostpath", "login", "password"})
        lookups.push_back({"default", key});
    // Per index, eight directory keys and the cmd key of [prerun] and [postrun]: indexes 2 adds 5
    // + 2 × 10 = 25 lookups.
    for (int i = 0; i < indexes; ++i) {
        std::string section = "dir" + std::to_string(i);
        for (const char* key :
             {"path", "label", "host", "share", "hostpath", "login", "password", "backup"})
            lookups.push_back({section, key});
        lookups.push_back({"prerun", "cmd" + std::to_string(i)});
        lookups.push_back({"postrun", "cmd" + std::to_string(i)});
    }
}

// Every word of the file asked as a key in every section the file names (with and
// without brackets) and above the first section, plain and in another letter case.
std::vector<lookup> lookups_from_words(const std::string& text, std::mt19937& random)
{
    // Words end at line ends, spaces, tabs and '='; the appended "\n" ends the last word, and
    // words of 6000 bytes or more are left out.
    std::set<std::string> words;
    std::string word;
    for (char c : text + "\n") {
        if (c == '\n' || c == '\r' || c == ' ' || c == '\t' || c == '=') {
            if (!word.empty() && word.size() < 6000)
                words.insert(word);
            word.clear();
        } else {
            word += c;
        }
    }
    // The empty section asks above the first section; each word is also tried as a section as
    // written and, when bracketed, without its brackets, so "[s]" also gives "s".
    std::set<std::string> sections = {""};
    for (const std::string& w : words) {
        sections.insert(w);
        if (w.size() >= 2 && w.front() == '[' && w.back() == ']')
            sections.insert(w.substr(1, w.size() - 2));
    }
    std::vector<lookup> lookups;
    // Every section with every word, plain and case-varied: "[s]\nk = 1" gives words 1, [s] and k
    // and sections "", 1, [s], k and s, so 5 × 3 × 2 = 30 lookups before the 25 of
    // add_program_lookups.
    for (const std::string& section : sections) {
        for (const std::string& key : words) {
            lookups.push_back({section, key});
            lookups.push_back({vary_case(section, random), vary_case(key, random)});
        }
    }
    add_program_lookups(lookups, 2);
    return lookups;
}

// name labels the file in failure messages.
struct tricky_file {
    const char* name;
    std::string text;
    std::vector<lookup> extra;  // lookups the words of the file do not give
};

std::string repeat(const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

std::vector<tricky_file> tricky_files()
{
    // e_acute is one character of two bytes, so repeat(e_acute, 126) is 252 bytes long.
    const std::string e_acute = "\xc3\xa9";
    // Each case holds forms the two readers could split, trim or fold differently; extra asks
    // names the word split cannot give, such as keys with blanks inside or sections with a single
    // bracket. The "NUL bytes" text uses the s suffix so its embedded NULs stay in the
    // std::string.
    return {
        {"blank and comment lines",
         "\n\n# c = 1\n  # indented = 2\n;semi = 3\n[s]\n\n#k = v\n\t#t\nk = 1 # not a comment\n",
         {{"s", "#k"}, {"", "#"}, {"#s", "k"}}},
        {"whitespace around names and =",
         " a = 1\n\tb\t=\t2\t\nc=3\nd   =   4   \ne == 5\nf = = 6\ng =x= 7\nh 8\nmy key = 9\n"
         "\x0bv\x0b=\x0b" "10\x0c\n\xe3\x80\x80w\xe3\x80\x80=\xe3\x80\x80" "11\xe3\x80\x80\n"
         "nb\xc2\xa0sp = 12\xc2\xa0\n\xe2\x80\xafx\xe1\x9a\x80=\xe2\x80\xa8y\xe2\x80\x8a\n",
         {{"", "my key"}, {"", " a"}, {"", "a "}, {"", "nb\xc2\xa0sp"}}},
        {"duplicate keys", "[s]\nk = first\nK = second\ne =\ne = later\nk = third\n", {}},
        {"duplicate sections", "[s]\na = 1\n[t]\na = t\n[S]\na = 2\nb = 3\n[s]\nc = 4\n", {}},
        {"keys before any section", "g = global\nh =\n[s]\nk = 1\n", {{"s", "g"}, {"[]", "g"}}},
        {"empty values", "[s]\na =\nb = \t \nc\n= orphan\n  =\n", {{"s", ""}, {"", ""}}},
        {"CR LF line ends", "[s]\r\na = 1\r\nb = two words \r\n\r\n[t]\r\nc = 3\r\n", {}},
        {"lone CR and LF CR", "[s]\ra = 1\n\rb = 2\r\r\nc = 3\n\n\rd = 4", {}},
        {"missing final line end", "[s]\na = last", {}},
        {"section line forms",
         "[s] trailing\na = 1\n  [t]  \nb = 2\n[ u ]\nc = 3\n[v\nd = 4\nw]\ne = 5\n[]\nf = 6\n"
         "[[x]]\ng = 7\n[y] = header value\nh = 8\n[z]x]\ni = 9\n",
         {{"[s", "a"}, {"t]", "b"}, {"[", "f"}, {"]", "f"}, {"[x]", "g"}, {"[[x]]", "g"},
          {" t ", "b"}, {"s", "[y]"}, {"", "[Y]"}, {"z]x", "i"}}},
        {"names beginning with [", "[s]\n[k = 1\n[t]\n[ = 2\n[u] = 3\n", {{"other", "[K"}}},
        {"UTF-8 names in another letter case",
         "[\xc3\x89T\xc3\x89]\nKL\xc3\x8d\xc4\x8c = 1\n\xc4\xb0x = 2\n\xc5\xb8 = 3\n\xef\xbc\xa6 = 4\n"
         "\xce\xa3 = 5\n\xd0\x96 = 6\n\xc7\x85 = 7\n\xe1\xba\x9e = 8\n\xe2\x85\xa0 = 9\n"
         "\xe2\x92\xb6 = 10\n\xd4\xb1 = 11\n\xe1\x82\xa0 = 12\n\xe1\xbf\xbc = 13\n\xc2\xb5 = 14\n",
         {{"\xc3\xa9t\xc3\xa9", "ix"}, {"\xc3\xa9t\xc3\xa9", "Ix"}, {"\xc3\xa9t\xc3\xa9", "\xc4\xb1x"},
          {"\xc3\xa9t\xc3\xa9", "\xcf\x82"}, {"\xc3\xa9t\xc3\xa9", "\xc3\x9f"},
          {"\xc3\xa9t\xc3\xa9", "\xc7\x84"}, {"\xc3\xa9t\xc3\xa9", "\xc7\x86"},
          {"\xc3\xa9t\xc3\xa9", "\xef\xbd\x86"}, {"\xc3\xa9t\xc3\xa9", "\xce\xbc"}}},
        {"very long lines",
         "[s]\nlong = " + std::string(100000, 'v') + "\n" + std::string(5000, 'k') + " = 2\n[" +
             std::string(253, 'a') + "]\nx = 3\n[" + std::string(254, 'b') + "]\ny = 4\n[" +
             std::string(300, 'c') + "]\nz = 5\n",
         {{std::string(253, 'a') + "tail", "x"}, {std::string(252, 'a'), "x"},
          {std::string(254, 'b'), "y"}, {std::string(253, 'b'), "y"},
          {"[" + std::string(300, 'a') + "]", "x"}, {std::string(300, 'c'), "z"},
          {"s", std::string(4999, 'k')}}},
        {"long multi-byte section names",
         "[" + repeat(e_acute, 126) + "a]\nk = 1\n[" + repeat(e_acute, 126) + "]\nk = 2\n[" +
             std::string(250, 'x') + "\xf0\x9f\x98\x80]\nk = 3\n[" + std::string(250, 'x') +
             "]\nk = 4\n",
         {{repeat(e_acute, 127) + "a", "k"}, {repeat("\xc3\x89", 130), "k"},
          {std::string(250, 'x') + "\xf0\x9f\x98\x80" + "y", "k"},
          {std::string(251, 'x') + "\xf0\x9f\x98\x80", "k"}}},
        {"NUL bytes", "a = 1\0x = 5\nb\0c = 2\n[s\0t]\nd = 3\n"s,
         {{"s", "d"}, {"", "d"}}},
        // A mark at the very start is skipped on purpose (the library would make it part
        // of the first section's name); after the start both read it as text.
        {"byte order mark after the start", "b = 0\n\xef\xbb\xbf[s]\na = 1\n",
         {{"\xef\xbb\xbf[s]", "a"}, {"", "b"}, {"s", "a"}}},
        {"empty file", "", {{"", ""}}},
        {"names containing #", "a#b = c\n[#x]\ny = 1\n[k = 2\n",
         {{"#x", "y"}, {"", "#b"}, {"#x", "[k"}, {"[#", "[k"}, {"\xc2\xa3", "[k"}}},
    };
}

// A generated file and the lookups that probe it.
struct generated_file {
    std::string text;
    std::vector<lookup> lookups;
};

template <typename T>
const T& pick(const std::vector<T>& items, std::mt19937& random)
{
    // items must not be empty; the choice is random() modulo its size.
    return items[random() % items.size()];
}

bool chance(std::mt19937& random, int percent)
{
    // True in about percent of every 100 calls.
    return static_cast<int>(random() % 100) < percent;
}

generated_file generate_file(std::mt19937& random)
{
    // The pools mix names a run reads, near misses such as dir01 and cmd01, pairs differing only
    // in letter case, bracket forms and long names.
    static const std::vector<std::string> section_names = {
        "default", "prerun", "postrun", "dir0", "dir1", "DIR1", "Dir12", "dir01", "s",
        "\xc3\xa9t\xc3\xa9", "\xc3\x89T\xc3\x89", "\xc4\xb0x", "\xce\xa3\xcf\x83", "\xd0\x96",
        "x y", "[", "a]b", "", std::string(252, 's'), std::string(253, 's'), std::string(254, 's')};
    static const std::vector<std::string> key_names = {
        "host", "share", "hostpath", "login", "password", "path", "label", "backup", "cmd0",
        "cmd1", "CMD1", "cmd01", "a", "A", "kl\xc3\xad\xc4\x8d", "KL\xc3\x8d\xc4\x8c",
        "\xc7\x86", "\xc7\x84", "\xe1\xba\x9e", "\xc3\x9f", "\xef\xbd\x86", "\xef\xbc\xa6", "i",
        "I", "\xc4\xb0", "\xc4\xb1", "[k", "[dir0]", "#x", "k#", std::string(300, 'k')};
    // Blanks to the library, and U+00A0, which is not one.
    static const std::vector<std::string> blanks = {
        " ", " ", "\t", "  ", "\x0b", "\x0c", "\xe3\x80\x80", "\xe2\x80\x83", "\xc2\xa0"};
    static const std::vector<std::string> separators = {
        "=", " = ", "\t=\t", " ", "==", " = = ", "=\t  ", "  =", "= "};
    static const std::vector<std::string> values = {
        "", "v", "two words", "x = y", "# not a comment", "\"quoted\"", "/home/ann/Docs",
        "\xc5\xbelu\xc5\xa5ou\xc4\x8dk\xc3\xbd", "tail  ", "[bracket]", "a\\nb"};
    // "\n" is listed twice, which makes it the likeliest line end.
    static const std::vector<std::string> line_ends = {"\n", "\n", "\r\n", "\r", "\n\r"};

    // Half the calls give no blank.
    auto blank = [&] { return chance(random, 50) ? pick(blanks, random) : std::string(); };

    generated_file file;
    // Starts with the empty section, so keys written before any section line are asked above the
    // first section.
    std::vector<std::string> used_sections = {""};
    // Each key written is looked up in the section it was written under, as written and
    // in another case.
    auto look_up = [&](const std::string& key) {
        // The lookup uses the latest section picked, named as picked before any case change, plus
        // a twin with both names case-varied.
        const std::string& section = used_sections.back();
        file.lookups.push_back({section, key});
        file.lookups.push_back({vary_case(section, random), vary_case(key, random)});
    };
    // Zero to 24 lines; zero gives an empty file.
    int lines = static_cast<int>(random() % 25);
    for (int i = 0; i < lines; ++i) {
        std::string line;
        // Of every 100: 8 blank lines, 8 comment lines, 18 section lines, 4 broken section lines
        // and 62 key lines.
        int kind = static_cast<int>(random() % 100);
        if (kind < 8) {
            line = blank();
        } else if (kind < 16) {
            line = blank() + "#" + pick(key_names, random) + " = " + pick(values, random);
        } else if (kind < 34) {
            std::string section = pick(section_names, random);
            // The name is recorded before its case is varied, so lookups name the section as
            // picked, not as written.
            used_sections.push_back(section);
            if (chance(random, 50))
                section = vary_case(section, random);
            line = blank() + "[" + section + "]";
            // About 15 percent of section lines carry text after the bracket.
            if (chance(random, 15))
                line += pick(separators, random) + pick(values, random);
        } else if (kind < 38) {
            // Either "[ name ]" or an unclosed "[name"; neither is recorded as a section, so keys
            // after it are still asked under the section before it.
            line = blank() + (chance(random, 50) ? "[ " + pick(section_names, random) + " ]"
                                                 : "[" + pick(section_names, random));
        } else {
            std::string key = pick(key_names, random);
            if (chance(random, 40))
                key = vary_case(key, random);
            // About 5 percent of values are runs of 200 to 3199 'L's.
            std::string value = chance(random, 5) ? std::string(200 + random() % 3000, 'L')
                                                  : pick(values, random);
            // The key is looked up whether or not a separator and value follow; about 10 percent
            // of key lines end after the key.
            look_up(key);
            line = blank() + key;
            if (chance(random, 90))
                line += pick(separators, random) + value + blank();
        }
        file.text += line;
        // The last line gets a line end only half the time, so files without a final line end come
        // up.
        if (i + 1 < lines || chance(random, 50))
            file.text += pick(line_ends, random);
    }

    // Each recorded section, the empty start included, is asked for a random key that may be
    // absent from it, which tests the fallback in both readers.
    for (const std::string& section : used_sections)
        file.lookups.push_back({section, pick(key_names, random)});
    // Four pairs drawn from the pools alone, both case-varied.
    for (int i = 0; i < 4; ++i)
        file.lookups.push_back({vary_case(pick(section_names, random), random),
                                vary_case(pick(key_names, random), random)});
    return file;
}

}  // namespace

// Each code point below 0x110000 compares the reader's fold_letter_case with the library's
// utolower; only the first five differences are printed.
TEST(ConfigDifferential, LetterCaseFoldingIsTheLibrarys)
{
    int mismatches = 0;
    auto check = [&](int code) {
        if (fold_letter_case(code) != utolower(code) && ++mismatches <= 5)
            ADD_FAILURE() << "U+" << std::hex << code << ": library folds to " << utolower(code)
                          << ", reader to " << fold_letter_case(code);
    };
    for (int code = 0; code < 0x110000; ++code)
        check(code);
    // Beyond Unicode only the library's 5- and 6-byte forms reach; it folds nothing there.
    for (int code = 0x110000; code < 0x40000000; code += 4099)
        check(code);
    EXPECT_EQ(mismatches, 0);
}

// is_config_blank must agree with uisspace on each code point below 0x110000.
TEST(ConfigDifferential, BlanksAreTheLibrarys)
{
    int mismatches = 0;
    for (int code = 0; code < 0x110000; ++code) {
        if (is_config_blank(code) != (uisspace(code) != 0) && ++mismatches <= 5)
            ADD_FAILURE() << "U+" << std::hex << code;
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(ConfigDifferential, TrickyFiles)
{
    // A fixed seed, so the case variations, and thus any failure, repeat on every run.
    std::mt19937 random(7);
    int compared = 0;
    for (const tricky_file& file : tricky_files()) {
        // The file's word lookups come first, then its extra ones.
        std::vector<lookup> lookups = lookups_from_words(file.text, random);
        lookups.insert(lookups.end(), file.extra.begin(), file.extra.end());
        compared += compare_lookups(file.name, file.text, lookups);
    }
    // The files together must give more than 1000 lookups.
    EXPECT_GT(compared, 1000);
}

TEST(ConfigDifferential, EveryLookupOfARun)
{
    // A run probes every index from 0 to 1023; the file holds a scattered few.
    std::string text = "[default]\nhost = h\nshare = s\nlogin = l\n";
    for (int i : {0, 1, 7, 10, 100, 300, 1023}) {
        std::string n = std::to_string(i);
        // Odd indexes get backup = TRUE and even ones an empty hostpath that must fall back in
        // both readers: index 0 gets hostpath =, index 1 backup = TRUE.
        text += "[dir" + n + "]\npath = /p" + n + "\nlabel = l" + n + "\npassword = pw\n" +
                (i % 2 ? "backup = TRUE\n" : "hostpath =\n");
        // [prerun] and [postrun] open again for each index, so each has many blocks; CMD is asked
        // as cmd.
        text += "[prerun]\ncmd" + n + " = pre " + n + "\n[postrun]\nCMD" + n + " = post\n";
    }
    // [dir01] must not answer for dir1, which is asked; cmd1024 is asked through index 1024, so
    // both readers must agree on it.
    text += "[dir01]\npath = never\n[prerun]\ncmd1024 = never\n";
    std::vector<lookup> lookups;
    // Indexes 0 to 1024: 5 + 1025 × 10 = 10255 lookups, reaching one index past dir1023.
    add_program_lookups(lookups, 1025);
    compare_lookups("a run's configuration", text, lookups);
}

TEST(ConfigDifferential, GeneratedFiles)
{
    // A fixed seed, so the same 300 files are generated on every run.
    std::mt19937 random(20240607);
    int compared = 0;
    for (int i = 0; i < 300; ++i) {
        generated_file file = generate_file(random);
        compared += compare_lookups("generated file " + std::to_string(i), file.text, file.lookups);
    }
    // More than 3000 lookups over 300 files, over ten per file on average.
    EXPECT_GT(compared, 3000);
}
