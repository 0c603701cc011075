#include "run/config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

void load_text(const std::string& text)
{
    fs::path path = fs::temp_directory_path() / ("quorvel-config-test-" + std::to_string(getpid()));
    std::ofstream(path) << text;
    load_configuration(path.string());
    fs::remove(path);
}

}  // namespace

TEST(Configuration, DefaultsAndFallbacks)
{
    load_text("[default]\nhost = backup.example\nshare = homes\nlogin = ann\nhostpath =\n"
              "[DIR3]\nLabel = docs\nPath = /home/ann\n# comment = ignored\n");
    server_defaults d = read_server_defaults();
    EXPECT_EQ(d.host, "backup.example");
    EXPECT_EQ(d.share, "homes");
    EXPECT_EQ(d.login, "ann");
    EXPECT_EQ(d.hostpath, "");
    EXPECT_EQ(d.password, builtin_fallback_password);
    EXPECT_EQ(std::string(builtin_fallback_password).size(), 40u);

    EXPECT_EQ(config_value("dir3", "label", ""), "docs");
    EXPECT_EQ(config_value("Dir3", "PATH", ""), "/home/ann");
    EXPECT_EQ(config_value("dir3", "host", d.host), "backup.example");
    EXPECT_EQ(config_value("dir3", "# comment", "none"), "none");
    EXPECT_EQ(config_value("default", "hostpath", "fallback"), "fallback");
}

TEST(Configuration, EmptyFileGivesEveryDefault)
{
    load_text("");
    server_defaults d = read_server_defaults();
    EXPECT_EQ(d.host, "");
    EXPECT_EQ(d.password, builtin_fallback_password);
    EXPECT_EQ(config_value("prerun", "cmd0", ""), "");
}

TEST(Configuration, LibrarySyntax)
{
    struct row {
        const char* text;
        const char* section;
        const char* key;
        const char* expected;
    };
    const row rows[] = {
        {"[s]\nk = first\nK = second\n", "s", "k", "first"},          // the first one counts
        {"[s]\nk =\nk = later\n", "s", "k", "fallback"},              // even when it is empty
        {"[s]\na = 1\n[t]\n[S]\nb = 2\n", "s", "b", "2"},              // a section may come back
        {"g = 1\n[s]\n", "s", "g", "fallback"},                         // keys above a section stay there
        {"g = 1\n[s]\n", "", "g", "1"},
        {"[s] any text\nk = 1\n", "s", "k", "1"},                       // text after the brackets
        {"[ s ]\nk = 1\n", "s", "k", "fallback"},                       // no blanks inside them
        {"[s]\nk = 1\n", "[s]", "k", "1"},                              // brackets in the lookup
        {"[s]\r\nk = two words \t\r\n", "s", "k", "two words"},      // CR LF, trailing blanks
        {"[s]\nk == = v = w", "s", "k", "v = w"},                        // no final line end
        {"[s]\nmy key = v\n", "s", "my", "key = v"},                    // a name ends at a blank
        {"[s]\nk#x = v\n", "s", "k", "#x = v"},                         // or at "#"
        {"[s]\n  # k = v\n", "s", "k", "fallback"},                     // comment
        {"[\xc3\x89T\xc3\x89]\nKL\xc3\x8d\xc4\x8c = 1\n", "\xc3\xa9t\xc3\xa9", "kl\xc3\xad\xc4\x8d", "1"},
        {"[s]\n\xef\xbc\xa6 = 1\n", "s", "\xef\xbd\x86", "fallback"}, // fullwidth letters keep their case
    };
    for (const row& r : rows) {
        load_text(r.text);
        EXPECT_EQ(config_value(r.section, r.key, "fallback"), r.expected)
            << "file \"" << r.text << "\", section " << r.section << ", key " << r.key;
    }
}

TEST(Configuration, UnreadableFileGivesEveryDefault)
{
    load_text("[default]\nhost = h\n");
    load_configuration((fs::temp_directory_path() / "quorvel-config-test-missing" / "config.txt").string());
    EXPECT_EQ(read_server_defaults().host, "");
}

// Windows editors save with a byte-order mark and CR LF line ends; both files read as
// the plain one. Only a mark at the very start is skipped.
TEST(Configuration, ByteOrderMarkAndCrLfReadAsThePlainFile)
{
    const std::string plain = "[default]\nhost = h\nshare = s\n[dir0]\npath = /p\nlabel = l\n";
    std::string crlf;
    for (char c : plain)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    for (const std::string& text : {plain, "\xEF\xBB\xBF" + plain, crlf, "\xEF\xBB\xBF" + crlf}) {
        load_text(text);
        EXPECT_EQ(read_server_defaults().host, "h") << text;
        EXPECT_EQ(read_server_defaults().share, "s") << text;
        EXPECT_EQ(config_value("dir0", "path", ""), "/p") << text;
        EXPECT_EQ(config_value("dir0", "label", ""), "l") << text;
    }
    // A second mark, or one after the start, is text like any other.
    load_text("\xEF\xBB\xBF\xEF\xBB\xBF[default]\nhost = h\n");
    EXPECT_EQ(read_server_defaults().host, "");
    load_text("[default]\n\xEF\xBB\xBFhost = h\n");
    EXPECT_EQ(read_server_defaults().host, "");
}
