// Getting files back from a real rsync daemon, and what a backup run does with a directory
// whose restore has not finished.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

#include "backup_fixture.h"
#include "xprobe.h"

namespace fs = std::filesystem;

namespace {

// Name of the file that marks a directory whose restore has not finished. The tests below check
// that a run refuses a directory holding it, that a stopped or partly failed restore leaves it,
// and that a finished restore removes it.
const std::string marker = ".quorvel-restore-unfinished";

}  // namespace

// The second run opens the window, so the outcome is also read from the boxes. docs is expected to
// fail and photos to succeed, and without --strict the failure still ends with 0.
TEST(Restore, ARunRefusesADirectoryHoldingAnUnfinishedRestoresMarker)
{
    backup_fixture f;
    std::string docs = f.make_source("docs", {{"a.txt", "alpha"}, {"b.txt", "beta"}});
    std::string photos = f.make_source("photos", {{"p.jpg", "picture"}});
    f.configure(f.server_defaults() + "[dir0]\npath = " + docs + "\nlabel = docs\n[dir1]\npath = " +
                photos + "\nlabel = photos\n");
    // The first run must mirror both files; the later checks on b.txt in the mirror rely on it.
    ASSERT_EQ(f.run_silent().exit_code, 0);
    const std::string mirror = f.daemon.module_path + "/actual/docs";

    // Half restored: only a.txt is back, and the marker says so.
    fs::remove(docs + "/b.txt");
    // Written by hand, the marker plays a restore that stopped after a.txt came back.
    write_text_file(docs + "/" + marker, "unfinished\n");
    started_program program(f.home, {.display = shared_display().name});
    x_probe probe(shared_display().name);
    // The boxes are expected in section order: dir0 (docs) in error, dir1 (photos) in success.
    run_result r = expect_boxes_and_close(probe, program, {error_fill, success_fill}, "Restore unfinished");
    EXPECT_EQ(r.exit_code, 0) << r.error_output;
    EXPECT_NE(r.error_output.find("quorvel: 1 succeeded, 1 failed.\n"), std::string::npos)
        << r.error_output;
    EXPECT_NE(r.error_output.find("quorvel: dir0 \"docs\" " + docs + ": Restore unfinished (507)\n"),
              std::string::npos)
        << r.error_output;
    // b.txt still being in the mirror shows docs was not mirrored, since a mirroring run deletes
    // what the source lacks, as the second half shows. The marker itself never reaches the mirror.
    EXPECT_EQ(read_text_file(mirror + "/b.txt"), "beta");
    EXPECT_FALSE(path_exists(mirror + "/" + marker));
    std::vector<std::string> log = log_messages(f.home);
    // Exactly one log line carries code 507, so the refusal is logged once, for docs only.
    EXPECT_EQ(messages_matching(log, "Errorcode: 507").size(), 1u);

    // Without the marker the directory is mirrored again, as it now is.
    fs::remove(docs + "/" + marker);
    // Once the marker is gone the same directory is accepted again.
    r = f.run_silent();
    EXPECT_EQ(r.exit_code, 0) << r.error_output;
    EXPECT_NE(r.error_output.find("quorvel: 2 succeeded, 0 failed.\n"), std::string::npos)
        << r.error_output;
    // Now the deletion of b.txt is mirrored.
    EXPECT_FALSE(path_exists(mirror + "/b.txt"));
    EXPECT_EQ(read_text_file(mirror + "/a.txt"), "alpha");
}

namespace {

// The names in the folder that a restore kept aside: "<name>.before-restore-<stamp>".
std::vector<std::string> kept_aside_in(const std::string& dir)
{
    // entries_below yields paths relative to dir (kept[0] is joined to b.docs later), so a match
    // can also come from a subfolder.
    std::vector<std::string> kept;
    for (const std::string& path : entries_below(dir))
        if (path.find(".before-restore-") != std::string::npos)
            kept.push_back(path);
    return kept;
}

}  // namespace

TEST(Restore, ADeletedDirectoryComesBackWhole)
{
    // The fixture's docs, as the checks below read them, hold a.txt, sub dir/c.txt, -dash, a name
    // with a blank and quotes, and café.txt, already mirrored.
    backed_up_docs b;
    fs::remove_all(b.docs);
    // run_mode returns the process result and the restore's standard output separately.
    auto restored = b.f.run_mode({"--restore", "docs"});
    EXPECT_EQ(restored.run.exit_code, 0) << restored.run.error_output << restored.output;
    // The whole tree comes back, compared name by name with the mirror.
    EXPECT_EQ(entries_below(b.docs), entries_below(b.mirror));
    EXPECT_EQ(read_text_file(b.docs + "/sub dir/c.txt"), "see");
    EXPECT_EQ(read_text_file(b.docs + "/bl ank 'q\""), "quotes");
    EXPECT_FALSE(path_exists(b.docs + "/" + marker));
    EXPECT_TRUE(has_line(restored.output, "restoring a.txt")) << restored.output;
    EXPECT_TRUE(has_line(restored.output, "restoring \"sub dir/c.txt\"")) << restored.output;
    // The five files are a.txt (5 bytes), c.txt (3), the quoted name (6), -dash (4) and café.txt
    // (9): 5 + 3 + 6 + 4 + 9 = 27 bytes.
    EXPECT_TRUE(has_line(restored.output, "Restored 5 files (27 bytes).")) << restored.output;
    // What came back is what a run mirrors: the next run changes nothing.
    EXPECT_EQ(b.f.run_silent().exit_code, 0);
    EXPECT_EQ(read_text_file(b.mirror + "/a.txt"), "alpha");
}

// Only the named paths are restored. The local a.txt differs from the mirror, so it is renamed
// aside rather than overwritten, and new.txt, which the server lacks, survives.
TEST(Restore, OneFileComesBackAndADifferentLocalOneIsKeptAside)
{
    backed_up_docs b;
    fs::remove(b.docs + "/sub dir/c.txt");
    write_text_file(b.docs + "/a.txt", "mine, changed since");
    write_text_file(b.docs + "/new.txt", "only here");
    auto restored = b.f.run_mode({"--restore", "docs", "sub dir/c.txt", "a.txt"});
    EXPECT_EQ(restored.run.exit_code, 0) << restored.run.error_output << restored.output;
    EXPECT_EQ(read_text_file(b.docs + "/sub dir/c.txt"), "see");
    EXPECT_EQ(read_text_file(b.docs + "/a.txt"), "alpha");
    std::vector<std::string> kept = kept_aside_in(b.docs);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(read_text_file(b.docs + "/" + kept[0]), "mine, changed since");
    // The stamp is a date with dashes, an underscore and six digits of time of day.
    std::regex stamp("a\\.txt\\.before-restore-[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{6}");
    EXPECT_TRUE(std::regex_match(kept[0], stamp)) << kept[0];
    EXPECT_TRUE(has_line(restored.output, "keeping a.txt as " + kept[0])) << restored.output;
    // Nothing local is deleted; a file that is the same is left as it is.
    EXPECT_EQ(read_text_file(b.docs + "/new.txt"), "only here");
    EXPECT_EQ(read_text_file(b.docs + "/-dash"), "dash");
    EXPECT_FALSE(has_line(restored.output, "restoring -dash")) << restored.output;
}

TEST(Restore, PathsOfEveryKindNameOnlyWhatIsInsideTheDirectory)
{
    backed_up_docs b;
    // Names starting with a dash, holding quotes and blanks, or non-ASCII bytes are removed
    // locally, then restored.
    for (const std::string name : {"-dash", "bl ank 'q\"", "caf\xC3\xA9.txt"})
        fs::remove(b.docs + "/" + name);
    // "--" ends the options, so "-dash" is read as a path. The absolute path passes through "sub
    // dir/.." but still lands inside docs, so it is accepted.
    auto restored = b.f.run_mode({"--restore", "docs", "--", "-dash", "bl ank 'q\"",
                                  b.docs + "/sub dir/../caf\xC3\xA9.txt"});
    EXPECT_EQ(restored.run.exit_code, 0) << restored.run.error_output;
    EXPECT_EQ(read_text_file(b.docs + "/-dash"), "dash");
    EXPECT_EQ(read_text_file(b.docs + "/bl ank 'q\""), "quotes");
    EXPECT_EQ(read_text_file(b.docs + "/caf\xC3\xA9.txt"), "non-ASCII");

    const std::string outside = b.f.root.path + "/outside.txt";
    // Each refused row must end with 1 and its message. Neither the file outside nor a marker may
    // appear, so every refusal comes before anything is written.
    struct refused {
        std::vector<std::string> arguments;
        std::string says;
    } rows[] = {
        {{"--restore", "docs", "../outside.txt"}, "is no path inside the directory"},
        {{"--restore", "docs", "sub dir/../../x"}, "is no path inside the directory"},
        {{"--restore", "docs", outside}, "is no path inside the directory"},
        {{"--restore", "docs", "-dash"}, "unknown option -dash"},
        {{"--restore", "docs", "nothere.txt"}, "does not hold:\n  nothere.txt"},
        {{"--restore", "nosuch"}, "no directory has the label \"nosuch\". The labels are:\n  docs"},
        {{"--restore", "docs", "--as-of", "2026-13-01"}, "not a time"},
    };
    // Without "--", "-dash" is taken as an option and refused; nothing else in the row changes.
    for (const refused& r : rows) {
        auto result = b.f.run_mode(r.arguments);
        EXPECT_EQ(result.run.exit_code, 1) << r.says;
        EXPECT_NE(result.run.error_output.find(r.says), std::string::npos) << result.run.error_output;
        EXPECT_FALSE(path_exists(outside));
        EXPECT_FALSE(path_exists(b.docs + "/" + marker));
    }
}

// Both spellings of the dry-run option are tried, one with --to a folder that must not be made.
TEST(Restore, ADryRunChangesNothing)
{
    backed_up_docs b;
    fs::remove(b.docs + "/sub dir/c.txt");
    write_text_file(b.docs + "/a.txt", "mine");
    const std::string elsewhere = b.f.root.path + "/elsewhere";
    std::vector<std::string> before = entries_below(b.docs);
    for (std::vector<std::string> arguments :
         {std::vector<std::string>{"--restore", "docs", "--dry-run"},
          std::vector<std::string>{"--restore", "docs", "/DRY-RUN", "--to", elsewhere}}) {
        auto result = b.f.run_mode(arguments);
        EXPECT_EQ(result.run.exit_code, 0) << result.run.error_output;
        EXPECT_NE(result.output.find("Nothing was changed."), std::string::npos) << result.output;
    }
    // A third dry run is made only to read its wording: what it would restore and what it would
    // keep aside.
    auto first = b.f.run_mode({"--restore", "docs", "--dry-run"});
    EXPECT_TRUE(has_line(first.output, "would restore \"sub dir/c.txt\"")) << first.output;
    EXPECT_NE(first.output.find("would keep a.txt as a.txt.before-restore-"), std::string::npos)
        << first.output;
    // The local tree is compared with the listing taken before the dry runs; a.txt keeps the local
    // text.
    EXPECT_EQ(entries_below(b.docs), before);
    EXPECT_EQ(read_text_file(b.docs + "/a.txt"), "mine");
    EXPECT_FALSE(path_exists(elsewhere));
}

TEST(Restore, AsOfATimeBringsBackTheVersionFromBeforeTheRunThatChangedIt)
{
    backup_fixture f;
    // backup = true makes the server keep dated copies of what each run replaces or deletes, which
    // --as-of reads.
    std::string docs = f.configure_docs({{"report.txt", "version one"}, {"gone.txt", "deleted later"}},
                                        "backup = true\n");
    ASSERT_EQ(f.run_silent().exit_code, 0);
    write_text_file(docs + "/report.txt", "version two, longer");
    fs::remove(docs + "/gone.txt");
    ASSERT_EQ(f.run_silent().exit_code, 0);
    write_text_file(docs + "/report.txt", "the third");
    write_text_file(docs + "/later.txt", "made after the second run");
    ASSERT_EQ(f.run_silent().exit_code, 0);
    std::vector<std::string> copies = entries_below(f.daemon.module_path + "/backup/docs");
    ASSERT_GE(copies.size(), 2u);
    // The first run replaced nothing, so the dated copies come from the second and third runs. The
    // first 17 characters of an entry are taken as its run's stamp.
    const std::string second = copies[0].substr(0, 17);  // the second run's stamp
    const std::string third = copies.back().substr(0, 17);

    // Each row gives an --as-of time, the expected report.txt, and whether gone.txt comes back.
    struct row {
        std::string as_of;
        std::string report;
        bool gone_back;
    } rows[] = {
        {"2000-01-01", "version one", true},   // before every run
        {second, "version one", true},         // the second run changed it
        {third, "version two, longer", false}, // the third run changed it
        {"2999-01-01", "the third", false},    // after every run: the mirror
    };
    for (const row& r : rows) {
        // Each row restores into its own folder so the rows cannot see each other's files.
        const std::string to = f.root.path + "/as-of-" + r.as_of;
        auto result = f.run_mode({"--restore", "docs", "--as-of", r.as_of, "--to", to});
        EXPECT_EQ(result.run.exit_code, 0) << r.as_of << result.run.error_output;
        EXPECT_EQ(read_text_file(to + "/report.txt"), r.report) << r.as_of;
        EXPECT_EQ(path_exists(to + "/gone.txt"), r.gone_back) << r.as_of;
        // No record says when a file appeared: it comes back as it is now, and the restore says so.
        EXPECT_EQ(read_text_file(to + "/later.txt"), "made after the second run") << r.as_of;
        EXPECT_NE(result.output.find("The server keeps no record of when a file first appeared, so "
                                     "files created after that time come back too, as they are now."),
                  std::string::npos) << result.output;
    }
    // One file only, as of the second run.
    const std::string one = f.root.path + "/one";
    // The "--as-of=time" form is accepted as well as the two-argument one. With one path named,
    // only that file is written.
    auto result = f.run_mode({"--restore", "docs", "report.txt", "--as-of=" + second, "--to", one});
    EXPECT_EQ(result.run.exit_code, 0) << result.run.error_output;
    EXPECT_EQ(entries_below(one), std::vector<std::string>{"report.txt"});
    EXPECT_EQ(read_text_file(one + "/report.txt"), "version one");
}

TEST(Restore, AsOfATimeNeedsDatedCopies)
{
    backed_up_docs b;
    // backed_up_docs keeps no dated copies, so any --as-of time ends with 1.
    auto result = b.f.run_mode({"--restore", "docs", "--as-of", "2026-01-01"});
    EXPECT_EQ(result.run.exit_code, 1);
    EXPECT_NE(result.run.error_output.find("keeps no dated copies of \"docs\""), std::string::npos)
        << result.run.error_output;
}

// The mirror is not read before a whole directory is pulled: the pull that finds none
// takes back the folders and the marker it made, and leaves an earlier restore's marker.
TEST(Restore, WithoutAMirrorNothingIsLeftBehind)
{
    // With the mirror gone, every form of a whole-directory restore must fail.
    backed_up_docs b;
    fs::remove_all(b.mirror);
    // Two missing levels: the restore makes both folders, and the check below needs the top one
    // gone again.
    const std::string fresh = b.f.root.path + "/fresh/deeper/";
    const std::string half = b.f.root.path + "/half";
    fs::create_directories(half);
    // This marker belongs to an earlier restore and must survive the failed pull.
    write_text_file(half + "/" + marker, "an earlier restore's");
    const std::vector<std::string> before = entries_below(b.docs);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--restore", "docs", "--to", fresh},
          std::vector<std::string>{"--restore", "docs", "--to", half},
          std::vector<std::string>{"--restore", "docs"},
          std::vector<std::string>{"--restore", "docs", "--dry-run"}}) {
        SCOPED_TRACE(arguments.back());
        auto result = b.f.run_mode(arguments);
        EXPECT_EQ(result.run.exit_code, 1);
        EXPECT_NE(result.run.error_output.find("the server holds no copy of \"docs\""), std::string::npos)
            << result.run.error_output;
    }
    // The check looks at fresh, not fresh/deeper, so every folder the pull made must be gone.
    EXPECT_FALSE(path_exists(b.f.root.path + "/fresh"));
    EXPECT_TRUE(path_exists(half + "/" + marker));
    // The local docs is left exactly as it was.
    EXPECT_EQ(entries_below(b.docs), before);
}

TEST(Restore, IntoAnotherFolderMadeWhenMissingNeverAFile)
{
    backed_up_docs b;
    const std::string to = b.f.root.path + "/new/deeper";
    // The target and its missing parent are made, and only "sub dir" is restored into it.
    auto result = b.f.run_mode({"--restore", "docs", "sub dir", "--to", to});
    EXPECT_EQ(result.run.exit_code, 0) << result.run.error_output;
    EXPECT_EQ(read_text_file(to + "/sub dir/c.txt"), "see");
    EXPECT_EQ(entries_below(to), (std::vector<std::string>{"sub dir", "sub dir/c.txt"}));

    const std::string file = b.f.root.path + "/a-file";
    write_text_file(file, "keep me");
    // A target that is a file is refused with 1 and its content is not touched.
    result = b.f.run_mode({"--restore", "docs", "--to", file});
    EXPECT_EQ(result.run.exit_code, 1);
    EXPECT_NE(result.run.error_output.find("it is a file, not a folder"), std::string::npos);
    EXPECT_EQ(read_text_file(file), "keep me");
}

namespace {

// bin/rsync that moves data slowly, so that a restore is still at work when the test acts.
void slow_rsync(const std::string& home)
{
    fs::remove(home + "/bin/rsync");
    // rsync's --bwlimit is in units of 1024 bytes a second, so the 4 MiB file of slow_restore
    // takes about 20 seconds.
    write_script(home + "/bin/rsync", "#!/bin/sh\nexec rsync --bwlimit=200 \"$@\"\n");
}

// A directory with a file large enough to take several seconds at that rate.
struct slow_restore {
    backup_fixture f;
    std::string docs;
    std::string system_rsync;
    slow_restore()
    {
        system_rsync = fs::read_symlink(f.home + "/bin/rsync").string();
        docs = f.make_source("docs", {{"small.txt", "small"}});
        write_random_file(docs + "/big.bin", 4u << 20);
        f.configure(f.server_defaults() + "[dir0]\npath = " + docs + "\nlabel = docs\n");
        // The backup runs at full speed before the slow wrapper is installed. Deleting docs leaves
        // the restore the whole directory to bring back.
        EXPECT_EQ(f.run_silent().exit_code, 0);
        fs::remove_all(docs);
        slow_rsync(f.home);
    }
};

}  // namespace

TEST(Restore, AStopKillsRsyncKeepsTheMarkerAndARunRefusesTheDirectoryUntilTheRestoreFinishes)
{
    // Each signal gets a fresh fixture; only SIGINT goes on to check how a later run treats the
    // half-restored directory.
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        slow_restore s;
        started_program restore(s.f.home, {.arguments = {"--restore", "docs"},
                                           .output_file = s.f.root.path + "/out"});
        // Polls for up to 200 × 50 ms = 10 seconds until big.bin is partly written.
        for (int i = 0; i < 200 && !transfer_under_way(s.docs, "big.bin"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(transfer_under_way(s.docs, "big.bin"));
        kill(restore.pid, signal);
        run_result stopped = restore.finish();
        // A stopped restore ends with 2 and "User abort.", leaves no process running under the
        // home, and keeps its marker.
        EXPECT_EQ(stopped.exit_code, 2);
        EXPECT_NE(stopped.error_output.find("User abort."), std::string::npos) << stopped.error_output;
        EXPECT_TRUE(live_processes_mentioning(s.f.home).empty());
        EXPECT_TRUE(path_exists(s.docs + "/" + marker));
        if (signal != SIGINT)
            continue;
        // The half-restored directory is never mirrored...
        run_result run = s.f.run_silent();
        EXPECT_NE(run.error_output.find("Restore unfinished (507)"), std::string::npos) << run.error_output;
        // The refused run did not mirror the half-restored docs, so the mirror still holds
        // big.bin.
        EXPECT_TRUE(path_exists(s.f.daemon.module_path + "/actual/docs/big.bin"));
        // ...until the restore finishes, which removes the marker; then runs back it up again.
        fs::remove(s.f.home + "/bin/rsync");
        // With the real rsync back, the restore finishes quickly.
        fs::create_symlink(s.system_rsync, s.f.home + "/bin/rsync");
        auto finished = s.f.run_mode({"--restore", "docs"});
        EXPECT_EQ(finished.run.exit_code, 0) << finished.run.error_output;
        EXPECT_FALSE(path_exists(s.docs + "/" + marker));
        run = s.f.run_silent();
        EXPECT_NE(run.error_output.find("quorvel: 1 succeeded, 0 failed."), std::string::npos)
            << run.error_output;
    }
}

TEST(Restore, ARunAndARestoreExcludeEachOther)
{
    slow_restore s;
    started_program restore(s.f.home, {.arguments = {"--restore", "docs"},
                                       .output_file = s.f.root.path + "/out"});
    for (int i = 0; i < 200 && !transfer_under_way(s.docs, "big.bin"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The restore is still transferring, so a run is refused with 1, and so is a second restore.
    run_result run = s.f.run_silent();
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.error_output.find("Another Quorvel run is already working"), std::string::npos);
    auto second = s.f.run_mode({"--restore", "docs"});
    EXPECT_EQ(second.run.exit_code, 1);
    EXPECT_NE(second.run.error_output.find("Another Quorvel run is already working"), std::string::npos);
    kill(restore.pid, SIGTERM);
    restore.finish();

    // A run holding the home: a restore started meanwhile ends at once.
    s.f.configure(s.f.server_defaults() + "[prerun]\ncmd0 = sleep 5\n[dir0]\npath = " + s.docs +
                  "\nlabel = docs\n");
    started_program busy(s.f.home, {.arguments = {"--silent"}, .display = shared_display().name});
    std::this_thread::sleep_for(std::chrono::seconds(2));
    auto refused = s.f.run_mode({"--restore", "docs"});
    EXPECT_EQ(refused.run.exit_code, 1);
    EXPECT_NE(refused.run.error_output.find("Another Quorvel run is already working"), std::string::npos);
    busy.finish();
}

TEST(Restore, AFileTheLocalSideCannotMakeIsCountedAndNothingLocalIsLost)
{
    backed_up_docs b;
    fs::remove(b.docs + "/a.txt");
    // a.txt becomes a folder with a file in it, so the server's file a.txt cannot be made there.
    fs::create_directories(b.docs + "/a.txt/inside");
    write_text_file(b.docs + "/a.txt/inside/mine.txt", "a folder where the server has a file");
    fs::remove(b.docs + "/sub dir/c.txt");
    auto result = b.f.run_mode({"--restore", "docs"});
    // One file that does not come back makes the restore end with 1, with the count in its output
    // and standard error.
    EXPECT_EQ(result.run.exit_code, 1) << result.output;
    EXPECT_TRUE(has_line(result.output, "not restored a.txt")) << result.output;
    EXPECT_NE(result.output.find("1 did not come back"), std::string::npos) << result.output;
    EXPECT_NE(result.run.error_output.find("did not come back"), std::string::npos);
    // The local folder and its file survive, the other missing file is still restored, and the
    // marker stays because the restore did not finish.
    EXPECT_EQ(read_text_file(b.docs + "/a.txt/inside/mine.txt"), "a folder where the server has a file");
    EXPECT_EQ(read_text_file(b.docs + "/sub dir/c.txt"), "see");
    EXPECT_TRUE(path_exists(b.docs + "/" + marker));
}
