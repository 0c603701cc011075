/*
 * Tests the name check of config.txt and the line reading it relies on. problems_of puts text
 * through parse_config_text and check_config_names and formats each problem, so the expectations
 * read as a user would see them. Further tests fix how lines are numbered and split, when
 * nearest_name offers a name, which forms entry_number accepts, and how index_config_lines finds
 * lines by name in any letter case.
 */
#include "run/config_check.h"

#include <gtest/gtest.h>

#include "run/config_keys.h"

namespace {

std::vector<std::string> problems_of(const std::string& text)
{
    std::vector<config_line> lines;
    parse_config_text(text, &lines);
    std::vector<std::string> shown;
    for (const config_problem& problem : check_config_names(lines))
        shown.push_back(format_problem(problem));
    return shown;
}

}  // namespace

TEST(ConfigLines, NumberedAsEditorsNumberThem)
{
    std::vector<config_line> lines;
    // LF, CR LF and a lone CR each end one line; comments and blank lines count too.
    parse_config_text("# comment\n[Default]\r\nhost = a  \r\rlogin=ann\n\n  [dir3] x\nLabel = docs\n",
                      &lines);
    ASSERT_EQ(lines.size(), 5u);
    struct {
        int number;
        bool opens_section;
        const char* section;
        const char* name;
        const char* value;
        const char* text;
    } want[] = {
        {2, true, "", "[Default]", "", "[Default]"},
        {3, false, "[Default]", "host", "a", "host = a"},
        {5, false, "[Default]", "login", "ann", "login=ann"},
        {7, true, "[Default]", "[dir3]", "x", "[dir3] x"},
        {8, false, "[dir3]", "Label", "docs", "Label = docs"},
    };
    // << i names the entry that failed.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].number, want[i].number) << i;
        EXPECT_EQ(lines[i].opens_section, want[i].opens_section) << i;
        EXPECT_EQ(lines[i].section, want[i].section) << i;
        EXPECT_EQ(lines[i].name, want[i].name) << i;
        EXPECT_EQ(lines[i].value, want[i].value) << i;
        EXPECT_EQ(lines[i].text, want[i].text) << i;
    }
}

TEST(ConfigCheck, NamesARunNeverReadsAreReportedAtTheirLines)
{
    EXPECT_EQ(problems_of("[default]\nhost = h\nhots = h\npasword = x\npath = /x\ncmd1 = ls\n"
                          "[dir01]\npath = /a\n"
                          "[ dir1 ]\n"
                          "[dir1024]\n"
                          "[dirs]\n"
                          "[defualt]\n"
                          "[dir2]\nlable = docs\npath = /b\nPATH = /c\nhostpth = x\ncmd0 = ls\nzzz = 1\n"
                          "[prerun]\ncmd0 = a\ncmd01 = b\ncmd1024 = c\ncdm5 = d\nrun = e\n"
                          "[PostRun]\nCMD3 = f\n"),
              (std::vector<std::string>{
                  "config.txt:3: [default] hots: a key [default] does not read; did you mean host?",
                  "config.txt:4: [default] pasword: a key [default] does not read; did you mean password?",
                  "config.txt:5: [default] path: only [dirN] sections read path",
                  "config.txt:6: [default] cmd1: only [prerun] and [postrun] read commands",
                  "config.txt:7: [dir01]: a section a run never reads; did you mean [dir1]?",
                  "config.txt:9: [ dir1 ]: not a section line (a section is one word in square "
                  "brackets); did you mean [dir1]?",
                  "config.txt:10: [dir1024]: a section a run never reads ([dir0] to [dir1023] only)",
                  "config.txt:11: [dirs]: a section a run never reads ([dir0] to [dir1023] only)",
                  "config.txt:12: [defualt]: a section a run never reads; did you mean [default]?",
                  "config.txt:14: [dir2] lable: a key a directory section does not read; did you "
                  "mean label?",
                  "config.txt:16: [dir2] PATH: given again in this section; a run reads only line 15",
                  "config.txt:17: [dir2] hostpth: a key a directory section does not read; did you "
                  "mean hostpath?",
                  "config.txt:18: [dir2] cmd0: only [prerun] and [postrun] read commands",
                  "config.txt:19: [dir2] zzz: a key a directory section does not read",
                  "config.txt:22: [prerun] cmd01: a key this section does not read (commands are "
                  "cmd0 to cmd1023); did you mean cmd1?",
                  "config.txt:23: [prerun] cmd1024: a key this section does not read (commands "
                  "are cmd0 to cmd1023)",
                  "config.txt:24: [prerun] cdm5: a key this section does not read (commands are "
                  "cmd0 to cmd1023); did you mean cmd5?",
                  "config.txt:25: [prerun] run: a key this section does not read (commands are "
                  "cmd0 to cmd1023)",
              }));
}

// Values such as TRUE, on or 1 are never judged, only names; the second [dir0] block gives host
// for the first time in that section, so it is no repeat.
TEST(ConfigCheck, AFileARunReadsWhollyHasNoProblems)
{
    EXPECT_TRUE(problems_of("# any comment\n[DEFAULT]\nHost = h\nshare = s\n"
                            "hostpath = /p\nlogin = l\npassword = p\n"
                            "allowempty = no\nexclude = *.tmp\nexcludefrom = skip.txt\n"
                            "crossmounts = no\nhardlinks = yes\nacls = no\nxattrs = no\n"
                            "sparse = no\nkeepdays = 30\n"
                            "[dir0]\npath = /a\nlabel = a\nbackup = TRUE\nAllowEmpty = yes\n"
                            "exclude = x\nexcludefrom = /y\ncrossmounts = 1\nhardlinks = 0\n"
                            "acls = on\nxattrs = off\nsparse = true\nkeepdays = 7\n"
                            "[dir1023]\nPath = /b\nLabel = b\nhost = x\nshare = y\nhostpath = z\n"
                            "login = u\npassword = v\n"
                            "[prerun]\ncmd0 = a\ncmd1023 = b\n[postrun]\ncmd7 = c\n"
                            "[dir0]\nhost = second block of the same section\n")
                    .empty());
}

TEST(ConfigCheck, KeysAboveTheFirstSectionAreNeverRead)
{
    EXPECT_EQ(problems_of("host = h\n\n[default]\nhost = h\n"),
              std::vector<std::string>{
                  "config.txt:1: host: a key above the first section, which a run never reads"});
}

TEST(ConfigCheck, NearestNameNeedsACloseAndLongEnoughName)
{
    // Against the directory keys: "hostname" is three edits from "hostpath" and gets nothing, and
    // "LABLE" is folded before it is compared.
    std::vector<std::string> keys(std::begin(directory_keys), std::end(directory_keys));
    struct {
        const char* written;
        std::optional<std::string> nearest;
    } cases[] = {
        {"lable", "label"}, {"LABLE", "label"}, {"pth", "path"}, {"hots", "host"},
        {"pasword", "password"}, {"passwort", "password"}, {"bakcup", "backup"},
        {"x", std::nullopt}, {"lb", std::nullopt}, {"colour", std::nullopt},
        {"hostname", std::nullopt}, {"keepday", "keepdays"}, {"exclud", "exclude"},
        {"excludesfrom", "excludefrom"}, {"xattr", "xattrs"},
    };
    for (auto& c : cases)
        EXPECT_EQ(nearest_name(c.written, keys), c.nearest) << c.written;
}

TEST(ConfigCheck, EntryNumbersAreWrittenAsARunWritesThem)
{
    // Only the plain form counts: leading zeros, signs, blanks, missing digits and numbers of 1024
    // or more give no value.
    struct {
        const char* name;
        std::optional<int> number;
    } cases[] = {
        {"dir0", 0}, {"dir1023", 1023}, {"dir01", std::nullopt}, {"dir1024", std::nullopt},
        {"dir", std::nullopt}, {"dir-1", std::nullopt}, {"dir+1", std::nullopt},
        {"dir 1", std::nullopt}, {"dirx", std::nullopt}, {"dir99999", std::nullopt},
    };
    for (auto& c : cases)
        EXPECT_EQ(entry_number(c.name, "dir"), c.number) << c.name;
}

TEST(ConfigCheck, LinesAreFoundByTheirNamesInAnyLetterCase)
{
    std::vector<config_line> lines;
    // HOST and Label are written in capitals and asked in lower case; of Label and label the first
    // is kept, so the value is x.
    parse_config_text("[DEFAULT]\nHOST = a\n[dir3]\nLabel = x\nlabel = y\n", &lines);
    config_line_index index = index_config_lines(lines);
    ASSERT_NE(find_config_line(index, "default", "host"), nullptr);
    EXPECT_EQ(find_config_line(index, "default", "host")->number, 2);
    EXPECT_EQ(find_config_line(index, "dir3", "label")->value, "x");
    EXPECT_EQ(find_section_line(index, "dir3")->number, 3);
    EXPECT_EQ(find_config_line(index, "dir3", "path"), nullptr);
    EXPECT_EQ(find_section_line(index, "dir4"), nullptr);
}
