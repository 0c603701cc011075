// quorvel --check against a real rsync daemon: every problem of a configuration at its
// line, a clean configuration passing with 0, the server's own words for what it
// refuses, and nothing backed up, started or written on the way.
#include <gtest/gtest.h>

#include <filesystem>

#include "backup_fixture.h"

namespace fs = std::filesystem;

namespace {

// The module's files, so that a test can see that nothing reached the server.
std::vector<std::string> server_files(const backup_fixture& f)
{
    // A recursive, sorted listing of the module, so listings taken before and after compare
    // exactly.
    return entries_below(f.daemon.module_path);
}

}  // namespace

// A configuration with only valid entries and commands: --check must pass without touching the
// server, the log or the commands.
TEST(Check, CleanConfigurationPrintsOnlyTheCountAndEndsWithZero)
{
    backup_fixture f;
    std::string docs = f.make_source("docs", {{"a.txt", "a"}});
    // A non-ASCII folder name and label must pass as valid.
    std::string photos = f.make_source("Caf\xC3\xA9 photos", {{"b.txt", "b"}});
    // Upper-case section and key names, dir7 with a gap after dir0, and commands that --check only
    // inspects: true with an argument and a quoted absolute program.
    f.configure(f.server_defaults() + "[dir0]\npath = " + docs + "\nlabel = docs\nbackup = TRUE\n" +
                "[DIR7]\nPath = " + photos + "\nLabel = Caf\xC3\xA9 photos\n" +
                "[prerun]\ncmd0 = true --all\n[postrun]\ncmd3 = \"/bin/true\" x\n");
    std::vector<std::string> before = server_files(f);
    auto checked = f.run_mode({"--check"});
    // 0 when there are no problems.
    EXPECT_EQ(checked.run.exit_code, 0);
    // Only the summary, counting both directory entries.
    EXPECT_EQ(checked.output, "2 directories to back up, 0 problems.\n");
    EXPECT_EQ(checked.run.error_output, "");
    // Nothing backed up, no log written, no command started.
    EXPECT_EQ(server_files(f), before);
    EXPECT_FALSE(path_exists(f.home + "/log"));
}

// Each kind of configuration problem once, reported in file order with its line number; the
// numbers beside the lines below are those line numbers.
TEST(Check, EveryProblemIsReportedAtItsLine)
{
    backup_fixture f;
    std::string good = f.make_source("good", {{"a.txt", "a"}});
    std::string other = f.make_source("other", {{"b.txt", "b"}});
    const std::string server = "host = " + f.daemon.address + "\nshare = backup\n";
    const std::vector<std::string> config = {
        "[default]",                                         // 1
        "login = backup",                                    // 2
        "hots = somewhere",                                  // 3
        "[dir0]",                                            // 4
        "path = " + good,                                    // 5
        "label = good",                                      // 6
        "host = " + f.daemon.address,                        // 7
        "share = backup",                                    // 8
        "password = s3cret-Pass",                            // 9
        "[dir01]",                                           // 10
        "path = " + good,                                    // 11
        "[ dir2 ]",                                          // 12
        "[dir3]",                                            // 13
        "path = " + good,                                    // 14
        "lable = nolabel",                                   // 15
        "[dir4]",                                            // 16
        "path = %documnets%/x",                              // 17
        "label = typo",                                      // 18
        "[dir5]",                                            // 19
        "path = relative/path",                              // 20
        "label = relative",                                  // 21
        "[dir6]",                                            // 22
        "path = " + f.data + "/missing",                     // 23
        "label = missing",                                   // 24
        "[dir7]",                                            // 25
        "path = " + good,                                    // 26
        "label = ..",                                        // 27
        "[dir8]",                                            // 28
        "path = " + other,                                   // 29
        "label = GOOD",                                      // 30
        "host = " + f.daemon.address,                        // 31
        "share = backup",                                    // 32
        "password = s3cret-Pass",                            // 33
        "[dir9]",                                            // 34
        "path = " + other,                                   // 35
        "label = nohost",                                    // 36
        "[dir10]",                                           // 37
        "path = " + other,                                   // 38
        "label = noshare",                                   // 39
        "host = " + f.daemon.address,                        // 40
        "[dir11]",                                           // 41
        "path = " + other,                                   // 42
        "label = nopassword",                                // 43
        "host = " + f.daemon.address,                        // 44
        "share = backup",                                    // 45
        "[dir1024]",                                         // 46
        "path = " + good,                                    // 47
        "label = far",                                       // 48
        "[prerun]",                                          // 49
        "cmd0 = true",                                       // 50
        "cmd1 = no-such-program-anywhere --x",               // 51
        "cmd2 = \"unclosed program",                         // 52
        "cmd01 = true",                                      // 53
        "[postrun]",                                         // 54
        "cmd0 = true " + std::string(4096, 'x'),             // 55
    };
    std::string text;
    // Joining with newlines makes each vector index plus one the file's line number.
    for (const std::string& line : config)
        text += line + "\n";
    f.configure(text);
    std::vector<std::string> before = server_files(f);

    auto checked = f.run_mode({"--check"});
    // 4 when any problem is found; problems go to standard output, so error output stays empty.
    EXPECT_EQ(checked.run.exit_code, 4);
    EXPECT_EQ(checked.run.error_output, "");
    const std::string address = f.daemon.address;
    // 19 problem lines, then the summary; the postrun command is "true " plus 4096 x's, 4101
    // bytes, over the 4095 allowed, and dir1024 lies past the last section a run reads, dir1023.
    EXPECT_EQ(lines_of(checked.output),
              (std::vector<std::string>{
                  "config.txt:3: [default] hots: a key [default] does not read; did you mean host?",
                  "config.txt:10: [dir01]: a section a run never reads; did you mean [dir1]?",
                  "config.txt:12: [ dir2 ]: not a section line (a section is one word in square "
                  "brackets); did you mean [dir2]?",
                  "config.txt:13: [dir3] label: missing or empty, so a run skips this directory",
                  "config.txt:15: [dir3] lable: a key a directory section does not read; did you "
                  "mean label?",
                  "config.txt:17: [dir4] path: Bad directory: %documnets%/x",
                  "config.txt:20: [dir5] path: Bad directory: relative/path",
                  "config.txt:23: [dir6] path: Bad directory: " + f.data + "/missing",
                  "config.txt:27: [dir7] label: Bad label: ..",
                  "config.txt:30: [dir8] label: Label used twice: GOOD",
                  "config.txt:34: [dir9] host: Host entry is missing from config file!: " + other + "/",
                  "config.txt:37: [dir10] share: Share entry is missing from config file!: " +
                      other + "/",
                  "config.txt:41: [dir11] password: none given here or in [default]: rsync is "
                  "handed the built-in fallback password",
                  "config.txt:44: [dir11] host: cannot list backup@" + address +
                      "::backup/actual/: @ERROR: auth failed on module backup",
                  "config.txt:46: [dir1024]: a section a run never reads ([dir0] to [dir1023] only)",
                  "config.txt:51: [prerun] cmd1: the program \"no-such-program-anywhere\" cannot "
                  "be found or started",
                  "config.txt:52: [prerun] cmd2: the quote before the program never closes: a run "
                  "refuses it",
                  "config.txt:53: [prerun] cmd01: a key this section does not read (commands are "
                  "cmd0 to cmd1023); did you mean cmd1?",
                  "config.txt:55: [postrun] cmd0: longer than 4095 bytes: a run refuses it",
                  "2 directories to back up, 19 problems.",
              }));
    // Listing dir11's host wrote nothing to the module, and nothing else did.
    EXPECT_EQ(server_files(f), before);
    EXPECT_FALSE(path_exists(f.home + "/log"));
}

// Four directories, each refused by the server in a different way, and dir4, which the server
// accepts.
TEST(Check, ServerProblemsAreNamedInRsyncsOwnWordsWithoutThePassword)
{
    backup_fixture f;
    // A listener that never answers, giving a timeout rather than a refusal.
    silent_listener listener;
    std::string docs = f.make_source("docs", {{"a.txt", "a"}});
    auto directory = [&](int index, const std::string& keys) {
        return "[dir" + std::to_string(index) + "]\npath = " + docs + "\nlabel = d" +
               std::to_string(index) + "\n" + keys;
    };
    f.configure(f.server_defaults() +                                     // lines 1-5
                directory(0, "password = Wr0ng-Secret\n") +               // 6-9
                directory(1, "share = nomodule\n") +                      // 10-13
                directory(2, "hostpath = /nothere\n") +                   // 14-17
                directory(3, "host = " + listener.address + "\n") +       // 18-21
                directory(4, ""));                                        // 22-24
    // Times the whole --check to bound what the silent server costs.
    auto started = std::chrono::steady_clock::now();
    auto checked = f.run_mode({"--check"});
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(checked.run.exit_code, 4);
    std::vector<std::string> lines = lines_of(checked.output);
    ASSERT_EQ(lines.size(), 5u) << checked.output;
    const std::string address = f.daemon.address;
    // Each at the line of the host it asked: [default]'s for the first three.
    EXPECT_EQ(lines[0], "config.txt:2: [default] host: cannot list backup@" + address +
                            "::backup/actual/: @ERROR: auth failed on module backup");
    EXPECT_EQ(lines[1], "config.txt:2: [default] host: cannot list backup@" + address +
                            "::nomodule/actual/: @ERROR: Unknown module 'nomodule'");
    // Prefix only, since rsync's message may go on past this text; hostpath sits between the
    // module and actual.
    EXPECT_EQ(lines[2].rfind("config.txt:2: [default] host: cannot list backup@" + address +
                                 "::backup/nothere/actual/: rsync: [sender] change_dir "
                                 "\"nothere/actual\" (in backup) failed: No such file or directory",
                             0),
              0u)
        << lines[2];
    EXPECT_EQ(lines[3].rfind("config.txt:21: [dir3] host: cannot list backup@" + listener.address +
                                 "::backup/actual/: ",
                             0),
              0u)
        << lines[3];
    // The rest is rsync's wording, which must mention a timeout.
    EXPECT_NE(lines[3].find("timeout"), std::string::npos) << lines[3];
    // dir4 is fine, and server refusals still leave all five counted as directories to back up.
    EXPECT_EQ(lines[4], "5 directories to back up, 4 problems.");
    // Neither dir0's wrong password nor the default one may show in either stream.
    for (const char* secret : {"Wr0ng-Secret", "s3cret-Pass"}) {
        EXPECT_EQ(checked.output.find(secret), std::string::npos);
        EXPECT_EQ(checked.run.error_output.find(secret), std::string::npos);
    }
    // The silent server costs its ten seconds, not a run's minute.
    std::printf("check with a silent server took %.1f s\n", seconds);
    // The printed time shows in the test output; the bound leaves room above the expected ten
    // seconds.
    EXPECT_LT(seconds, 50.0);
}

// --check finds the missing rsync before asking any server.
TEST(Check, MissingRsyncIsReportedAndNoServerIsAsked)
{
    backup_fixture f;
    // The rsync the program runs is the one in the home's bin folder.
    fs::remove(f.home + "/bin/rsync");
    std::string docs = f.make_source("docs", {{"a.txt", "a"}});
    f.configure(f.server_defaults() + "[dir0]\npath = " + docs + "\nlabel = docs\n");
    auto checked = f.run_mode({"--check"});
    EXPECT_EQ(checked.run.exit_code, 4);
    // The problem is named by its path relative to home, and no per-directory server problem
    // follows.
    EXPECT_EQ(checked.output,
              "bin/rsync: missing or cannot be started\n1 directory to back up, 1 problem.\n");
}

// Failures before any entry is read: exit code 1, the run's own message on standard error, nothing
// on standard output and no log.
TEST(Check, StartUpFailuresEndWithTheRunsWordsAndCodeOne)
{
    struct {
        const char* name;
        home_layout layout;
        std::vector<std::string> arguments;
        std::string error;
    } cases[] = {
        {"no configuration", {.config_text = std::nullopt}, {"--check"},
         "Neviem najst konfiguracny subor!\n"},
        {"no config folder", {.with_config_dir = false}, {"--check"},
         "Can't open user config directory!\nTried: "},
        {"an operand", {}, {"--check", "extra"},
         "quorvel: --check takes no other argument (extra).\n"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh home per case, so no case sees another's files; there is no fixture, so no
        // daemon either.
        temp_dir home;
        // The layouts: no configuration file, no configuration folder at all, and a home that is
        // complete but given an extra operand.
        lay_out_home(home.path, c.layout);
        std::string output_file = home.path + "/out.txt";
        run_result result = run_quorvel(home.path, {.arguments = c.arguments,
                                                    .timeout_seconds = 30,
                                                    .output_file = output_file});
        EXPECT_EQ(result.exit_code, 1);
        // Prefix match, since the "Tried: " message goes on with the folder it tried.
        EXPECT_EQ(result.error_output.rfind(c.error, 0), 0u) << result.error_output;
        EXPECT_EQ(read_text_file(output_file), "");
        EXPECT_FALSE(path_exists(home.path + "/log"));
    }
}

// The largest configuration, all valid: dir0 to dir1023, and cmd0 to cmd1023 in both command
// sections.
TEST(Check, LargestConfigurationIsCheckedWhole)
{
    backup_fixture f;
    std::string text = f.server_defaults();
    // 1024 sections, each with backup and keepdays set and one file in its source folder.
    for (int i = 0; i < 1024; ++i) {
        std::string dir = f.data + "/d" + std::to_string(i);
        fs::create_directories(dir);
        // An empty source is a problem of its own.
        write_text_file(dir + "/file.txt", "x");
        text += "[dir" + std::to_string(i) + "]\npath = " + dir + "\nlabel = l" +
                std::to_string(i) + "\nbackup = true\nkeepdays = 30\n";
    }
    for (const char* section : {"prerun", "postrun"}) {
        text += std::string("[") + section + "]\n";
        // Each command has a different argument, so no two lines are the same.
        for (int i = 0; i < 1024; ++i)
            text += "cmd" + std::to_string(i) + " = true " + std::to_string(i) + "\n";
    }
    f.configure(text);
    auto checked = f.run_mode({"--check"});
    EXPECT_EQ(checked.run.exit_code, 0);
    // Every section is counted, none dropped for its index.
    EXPECT_EQ(checked.output, "1024 directories to back up, 0 problems.\n");
}

// Per-directory switches, exclude keys and keepdays values, valid and not; each problem line tells
// how a run reads the bad value.
TEST(Check, SwitchesExcludesAndKeepdaysAreCheckedAsARunReadsThem)
{
    backup_fixture f;
    std::string docs = f.make_source("docs", {{"a.txt", "a"}});
    std::string pics = f.make_source("pics", {{"b.txt", "b"}});
    std::string notes = f.make_source("notes", {{"c.txt", "c"}});
    std::string empty = f.make_source("empty", {});
    std::string allowed = f.make_source("allowed", {});
    // A relative exclude file is taken from the user's configuration folder, as a run takes it.
    write_text_file(f.home + "/config/" + current_user() + "/skip.txt", "*.tmp\n");
    // keepdays = 30 in [default] passes, but backup there is refused because only directory
    // sections read it; dir3's allowempty lets its empty folder pass, unlike dir2's; dir4 shows
    // accepted spellings of true and false (On, 1, false, TRUE, no), a quoted exclude pattern with
    // a blank, and keepdays 0.
    const std::vector<std::string> config = {
        "[default]",                                   // 1
        "host = " + f.daemon.address,                  // 2
        "share = backup",                              // 3
        "login = backup",                              // 4
        "password = s3cret-Pass",                      // 5
        "acls = sometimes",                            // 6
        "keepdays = 30",                               // 7
        "backup = true",                               // 8
        "[dir0]",                                      // 9
        "path = " + docs,                              // 10
        "label = docs",                                // 11
        "backup = maybe",                              // 12
        "keepdays = 30 days",                          // 13
        "[dir1]",                                      // 14
        "path = " + pics,                              // 15
        "label = pics",                                // 16
        "excludefrom = " + f.data + "/no-such-list",   // 17
        "keepday = 3",                                 // 18
        "[dir2]",                                      // 19
        "path = " + empty,                             // 20
        "label = empty",                               // 21
        "[dir3]",                                      // 22
        "path = " + allowed,                           // 23
        "label = allowed",                             // 24
        "allowempty = yes",                            // 25
        "[dir4]",                                      // 26
        "path = " + notes,                             // 27
        "label = notes",                               // 28
        "backup = On",                                 // 29
        "exclude = *.tmp \"old files\"",               // 30
        "excludefrom = skip.txt",                      // 31
        "crossmounts = no",                            // 32
        "hardlinks = 1",                               // 33
        "xattrs = false",                              // 34
        "sparse = TRUE",                               // 35
        "keepdays = 0",                                // 36
        "[dir5]",                                      // 37
        "path = " + f.data + "/gone",                  // 38
        "label = notes2",                              // 39
        "keepdays = -1",                               // 40
    };
    std::string text;
    for (const std::string& line : config)
        text += line + "\n";
    f.configure(text);
    auto checked = f.run_mode({"--check"});
    // 4 for problems, all of them on standard output.
    EXPECT_EQ(checked.run.exit_code, 4);
    EXPECT_EQ(checked.run.error_output, "");
    // dir4 draws no line at all; dir5 is refused for its path, and its keepdays is still checked.
    EXPECT_EQ(lines_of(checked.output),
              (std::vector<std::string>{
                  "config.txt:6: [default] acls: \"sometimes\" is neither true nor false: a run "
                  "reads it as false",
                  "config.txt:8: [default] backup: only [dirN] sections read backup",
                  "config.txt:12: [dir0] backup: \"maybe\" is neither true nor false: a run reads "
                  "it as false",
                  "config.txt:13: [dir0] keepdays: Bad keepdays value: \"30 days\" is not a whole "
                  "number of days from 0 to 36500",
                  "config.txt:17: [dir1] excludefrom: Bad exclude file: " + f.data + "/no-such-list",
                  "config.txt:18: [dir1] keepday: a key a directory section does not read; did you "
                  "mean keepdays?",
                  "config.txt:20: [dir2] path: Source is empty: " + empty + "/",
                  // Refused for its path, and its keepdays told as well.
                  "config.txt:38: [dir5] path: Bad directory: " + f.data + "/gone",
                  "config.txt:40: [dir5] keepdays: Bad keepdays value: \"-1\" is not a whole number "
                  "of days from 0 to 36500",
                  "2 directories to back up, 9 problems.",
              }));
}

// A bad value in [default] is reported once, at its own line, not once for each directory that
// inherits it.
TEST(Check, AValueEveryDirectoryTakesFromDefaultIsOneProblem)
{
    backup_fixture f;
    std::string text = f.server_defaults() + "keepdays = abc\n";  // line 6
    for (int i = 0; i < 3; ++i)
        text += "[dir" + std::to_string(i) + "]\npath = " +
                f.make_source("d" + std::to_string(i), {{"a.txt", "a"}}) + "\nlabel = d" +
                std::to_string(i) + "\n";
    f.configure(text);
    auto checked = f.run_mode({"--check"});
    EXPECT_EQ(checked.run.exit_code, 4);
    // None to back up, because each of the three directories takes the bad keepdays and is
    // refused, yet only one problem is counted.
    EXPECT_EQ(checked.output, "config.txt:6: [default] keepdays: Bad keepdays value: \"abc\" is not "
                              "a whole number of days from 0 to 36500\n"
                              "0 directories to back up, 1 problem.\n");
}
