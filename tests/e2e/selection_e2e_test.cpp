// What reaches a real rsync daemon and what never leaves the machine: an emptied source
// refused, patterns and pattern files keeping files off the server, file systems mounted
// inside a source named or crossed, and hard links, sparse files, ACLs and extended
// attributes kept when a directory asks for them.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "backup_fixture.h"
#include "xprobe.h"

namespace fs = std::filesystem;

namespace {

// Builds one [dirN] section of the configuration text, with more appended as it stands after the
// label line, so more must carry its own newlines. For example, directory_section(1, "/s",
// "photos") gives "[dir1]\npath = /s\nlabel = photos\n".
std::string directory_section(int index, const std::string& path, const std::string& label,
                              const std::string& more = "")
{
    return "[dir" + std::to_string(index) + "]\npath = " + path + "\nlabel = " + label + "\n" + more;
}

// A tmpfs mounted on a folder until the object goes away.
struct tmpfs_mount {
    std::string point;
    // The constructor throws when mount fails, so a live object always means a mounted tmpfs, and
    // the size option caps it at 4 MiB.
    explicit tmpfs_mount(const std::string& at) : point(at)
    {
        if (mount("quorvel-test", point.c_str(), "tmpfs", 0, "size=4m") != 0)
            throw std::runtime_error("cannot mount a tmpfs on " + point + ": " + std::strerror(errno));
    }
    // MNT_DETACH unmounts lazily, so teardown still succeeds while a file on the mount is open;
    // the result is ignored because a destructor has no way to report it.
    ~tmpfs_mount() { umount2(point.c_str(), MNT_DETACH); }
    // Copies are deleted because two objects would each unmount the same point.
    tmpfs_mount(const tmpfs_mount&) = delete;
    tmpfs_mount& operator=(const tmpfs_mount&) = delete;
};

// On failure this records a non-fatal test failure and returns the zeroed struct, so the caller's
// comparison goes on with zeros instead of stopping the test.
struct stat stat_of(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        ADD_FAILURE() << "cannot stat " << path;
    return info;
}

// A file of size bytes that holds "end" at its end and nothing but a hole before it.
void write_sparse_file(const std::string& path, std::uintmax_t size)
{
    // Seeking past the end of the new, empty file and writing there leaves the skipped bytes as a
    // hole on file systems that support holes. size must be at least 3, since size - 3 is
    // unsigned. For example, 1 << 30 puts "end" in the last three bytes of a file exactly 1 GiB
    // long.
    std::ofstream file(path, std::ios::binary);
    file.seekp(static_cast<std::streamoff>(size - 3));
    file << "end";
}

std::optional<std::string> attribute(const std::string& path, const char* name)
{
    // A value longer than 256 bytes makes getxattr fail, and that failure comes back as nullopt,
    // the same as a missing attribute.
    char value[256];
    const ssize_t size = getxattr(path.c_str(), name, value, sizeof value);
    if (size < 0)
        return std::nullopt;
    // The value is cut to the returned length, because attribute values carry no terminating zero.
    return std::string(value, static_cast<std::size_t>(size));
}

// An access ACL in the kernel's form: the owner may read and write, user 1234, the group
// and others may read.
std::string acl_granting_user_1234()
{
    // Each entry is two 16-bit fields and a 32-bit id, 8 bytes with no padding, so the array's
    // bytes are the packed records.
    struct entry {
        std::uint16_t tag, permissions;
        std::uint32_t id;
    };
    const std::uint32_t version = 2, no_id = 0xffffffff;
    const entry entries[] = {{0x01, 6, no_id}, {0x02, 4, 1234}, {0x04, 4, no_id},
                             {0x10, 4, no_id}, {0x20, 4, no_id}};
    // The 4-byte header word comes first, then the five entries, all in the machine's byte order:
    // 4 + 5 * 8 = 44 bytes.
    std::string text(reinterpret_cast<const char*>(&version), sizeof version);
    text.append(reinterpret_cast<const char*>(entries), sizeof entries);
    return text;
}

// Backs up data/kept with the keys and data/plain without them; true when the run ended
// with 0.
bool back_up_kept_and_plain(backup_fixture& f, const std::string& keys)
{
    // Both sections share the same server defaults and only dir0 gets the keys, so plain is the
    // control in every comparison.
    f.configure(f.server_defaults() + directory_section(0, f.data + "/kept", "kept", keys) +
                directory_section(1, f.data + "/plain", "plain"));
    run_result r = f.run_silent();
    EXPECT_EQ(r.exit_code, 0) << r.error_output;
    // Returning a bool lets callers stop with ASSERT_TRUE, while the EXPECT_EQ above has already
    // recorded the error output.
    return r.exit_code == 0;
}

}  // namespace

TEST(Selection, AnEmptiedSourceIsRefusedAndTheServerCopyStaysWhole)
{
    backup_fixture f;
    const std::string module = f.daemon.module_path;
    std::string disk = f.make_source("disk", {{"a.txt", "alpha"}, {"sub/b.txt", "beta"}});
    std::string spare = f.make_source("spare", {{"old.txt", "old"}});
    std::string other = f.make_source("other", {{"c.txt", "gamma"}});
    // Every directory may be empty, but for the disk, whose own value takes that back.
    f.configure(f.server_defaults() + "allowempty = yes\n" +
                directory_section(0, disk, "disk", "backup = true\nallowempty = No\n") +
                directory_section(1, spare, "spare") + directory_section(2, other, "other"));
    // The first run must succeed, so that the server holds a full copy of disk for the later
    // refused run to leave intact.
    ASSERT_EQ(f.run_silent().exit_code, 0);

    // The disk is not mounted: its mount point is there, empty. spare is emptied on purpose.
    fs::remove_all(disk);
    fs::create_directory(disk);
    fs::remove(spare + "/old.txt");
    started_program program(f.home, {.display = shared_display().name});
    x_probe probe(shared_display().name);
    // The three box fills are in section order: disk fails with "Source is empty", while spare and
    // other succeed.
    run_result r = expect_boxes_and_close(probe, program, {error_fill, success_fill, success_fill},
                                          "Source is empty");
    // A failed directory leaves the exit code at 0; the failure shows only in the summary and in
    // that directory's line.
    EXPECT_EQ(r.exit_code, 0) << r.error_output;
    EXPECT_NE(r.error_output.find("quorvel: 2 succeeded, 1 failed.\n"), std::string::npos)
        << r.error_output;
    EXPECT_NE(r.error_output.find("quorvel: dir0 \"disk\" " + disk + ": Source is empty (505)\n"),
              std::string::npos)
        << r.error_output;
    // The refused disk keeps the first run's mirror and gains no backup folder, while spare,
    // allowed to be empty, is mirrored as an empty directory.
    EXPECT_EQ(entries_below(module + "/actual/disk"),
              (std::vector<std::string>{"a.txt", "sub", "sub/b.txt"}));
    EXPECT_FALSE(path_exists(module + "/backup/disk"));
    EXPECT_TRUE(fs::is_directory(module + "/actual/spare"));
    EXPECT_TRUE(entries_below(module + "/actual/spare").empty());
    // Six codes: three from the first run, then 505 for disk and 0 for spare and other, in section
    // order.
    EXPECT_EQ(messages_matching(log_messages(f.home), "Errorcode: "),
              (std::vector<std::string>{"Errorcode: 0", "Errorcode: 0", "Errorcode: 0",
                                        "Errorcode: 505", "Errorcode: 0", "Errorcode: 0"}));
}

TEST(Selection, ExcludedFilesStayOffTheServerAndLeaveTheMirrorIntoTheDatedFolder)
{
    backup_fixture f;
    const std::string module = f.daemon.module_path;
    std::string docs = f.make_source(
        "docs", {{"keep.txt", "k"}, {"a.tmp", "t"}, {"Cache Folder/c.bin", "c"},
                 {"node_modules/m.js", "m"}, {"build/o.o", "o"}, {"src/build/keep.o", "s"},
                 {"--delete", "d"}, {"app.log", "l"}, {"secret/key.txt", "s"}, {"old.bak", "b"}});
    std::string photos = f.make_source("photos", {{"p.jpg", "p"}, {"p.bak", "b"}});
    write_text_file(f.home + "/config/" + current_user() + "/docs-excludes.txt",
                    "# in rsync's own form\n*.log\nsecret/\n");
    const std::string photos_section = directory_section(1, photos, "photos");
    f.configure(f.server_defaults() + directory_section(0, docs, "docs", "backup = true\n") +
                photos_section);
    ASSERT_EQ(f.run_silent().exit_code, 0);
    // The count is 16: the ten files plus the six directories Cache Folder, node_modules, build,
    // src, src/build and secret.
    ASSERT_EQ(entries_below(module + "/actual/docs").size(), 16u);

    // The directory's own patterns replace the [default] ones; the file adds its own.
    f.configure(f.server_defaults() + "exclude = *.bak\n" +
                directory_section(0, docs, "docs",
                                  "backup = true\n"
                                  "exclude = *.tmp \"Cache Folder/\" node_modules/ /build/ --delete\n"
                                  "excludefrom = docs-excludes.txt\n") +
                photos_section);
    // The next run starts in a later second, so its backup stamp is a new one.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    // This second run applies the new patterns to a server copy that still holds every file from
    // the first run.
    run_result r = f.run_silent();
    ASSERT_EQ(r.exit_code, 0) << r.error_output;

    // What survives shows each rule. old.bak survives because dir0's own exclude replaces the
    // [default] *.bak. src/build survives because /build/ is anchored at the source's top. The
    // file named --delete is excluded as a pattern, not read as an rsync option.
    EXPECT_EQ(entries_below(module + "/actual/docs"),
              (std::vector<std::string>{"keep.txt", "old.bak", "src", "src/build",
                                        "src/build/keep.o"}));
    // photos has no exclude of its own, so the [default] *.bak applies and p.bak leaves its
    // mirror.
    EXPECT_EQ(entries_below(module + "/actual/photos"), std::vector<std::string>{"p.jpg"});
    std::vector<std::string> stamps = entries_below(module + "/backup/docs");
    ASSERT_FALSE(stamps.empty());
    // stamps.front() is taken as the one dated folder. Files excluded both by the section's
    // patterns and by the list file appear there, moved out of the mirror.
    EXPECT_EQ(entries_below(module + "/backup/docs/" + stamps.front()),
              (std::vector<std::string>{"--delete", "Cache Folder", "Cache Folder/c.bin", "a.tmp",
                                        "app.log", "build", "build/o.o", "node_modules",
                                        "node_modules/m.js", "secret", "secret/key.txt"}));
}

TEST(Selection, AnExcludeFileThatCannotBeReadFailsOnlyItsDirectory)
{
    backup_fixture f;
    const std::string module = f.daemon.module_path;
    std::string missing = f.make_source("missing", {{"a.txt", "a"}});
    std::string folder = f.make_source("folder", {{"a.txt", "a"}});
    std::string pipe = f.make_source("pipe", {{"a.txt", "a"}});
    std::string huge = f.make_source("huge", {{"a.txt", "a"}});
    std::string fine = f.make_source("fine", {{"a.txt", "a"}});
    const std::string fifo = f.root.path + "/patterns.fifo";
    // The list sources cover four cases: a missing name, a directory, a FIFO that a reader would
    // block on, and a 1 GiB sparse file.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string gigabyte = f.root.path + "/patterns.huge";
    write_sparse_file(gigabyte, std::uintmax_t{1} << 30);
    f.configure(f.server_defaults() +
                directory_section(0, missing, "missing", "excludefrom = no-such-list.txt\n") +
                directory_section(1, folder, "folder", "excludefrom = " + f.data + "\n") +
                directory_section(2, pipe, "pipe", "excludefrom = " + fifo + "\n") +
                directory_section(3, huge, "huge", "excludefrom = " + gigabyte + "\n") +
                directory_section(4, fine, "fine"));
    run_result r = f.run_silent();
    // Four failed directories still leave the exit code at 0.
    ASSERT_EQ(r.exit_code, 0) << r.error_output;

    EXPECT_NE(r.error_output.find("quorvel: 1 succeeded, 4 failed.\n"), std::string::npos)
        << r.error_output;
    for (const auto& [section, label, path] :
         {std::tuple{"dir0", "missing", missing}, {"dir1", "folder", folder},
          {"dir2", "pipe", pipe}, {"dir3", "huge", huge}}) {
        EXPECT_NE(r.error_output.find(std::string("quorvel: ") + section + " \"" + label + "\" " +
                                      path + ": Bad exclude file (506)\n"),
                  std::string::npos)
            << r.error_output;
        // A directory whose list cannot be used sends nothing at all to the server.
        EXPECT_FALSE(path_exists(module + "/actual/" + label)) << label;
    }
    EXPECT_EQ(read_text_file(module + "/actual/fine/a.txt"), "a");
    std::vector<std::string> log = log_messages(f.home);
    EXPECT_EQ(messages_matching(log, "Errorcode: 506").size(), 4u);
    // The relative name is resolved against the user's configuration directory, as the first
    // expected path shows; absolute names are logged as given.
    EXPECT_EQ(messages_matching(log, "Exclude file not usable: "),
              (std::vector<std::string>{
                  "Exclude file not usable: " + f.home + "/config/" + current_user() + "/no-such-list.txt",
                  "Exclude file not usable: " + f.data, "Exclude file not usable: " + fifo,
                  "Exclude file not usable: " + gigabyte}));
}

TEST(Selection, AMountPointInsideTheSourceIsNamedInTheLogAndCrossedWithCrossmounts)
{
    // The mounts live in a mount namespace of this test process and the programs it starts.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "no private mount namespace here: " << std::strerror(errno);
    backup_fixture f;
    const std::string module = f.daemon.module_path;
    std::string docs = f.make_source("docs", {{"a.txt", "alpha"}, {"disk/hidden.txt", "under"}});
    std::string media = f.make_source("media", {{"b.txt", "beta"}, {"disk/hidden.txt", "under"}});
    // The mounts are declared after the fixture, so they are destroyed, and unmounted, before it.
    tmpfs_mount docs_disk(docs + "/disk");
    tmpfs_mount media_disk(media + "/disk");
    // Files written now land on the tmpfs and hide disk/hidden.txt, which stays on the underlying
    // directory.
    write_text_file(docs + "/disk/on-disk.txt", "docs disk");
    write_text_file(media + "/disk/on-disk.txt", "media disk");
    f.configure(f.server_defaults() + directory_section(0, docs, "docs") +
                directory_section(1, media, "media", "crossmounts = true\n"));
    run_result r = f.run_silent();
    ASSERT_EQ(r.exit_code, 0) << r.error_output;

    // The log names the mount point by its resolved path, so docs is canonicalized in case the
    // temporary root goes through a symlink.
    const std::string real_docs = fs::canonical(docs).string();
    EXPECT_EQ(messages_matching(log_messages(f.home), "Mount point not crossed: "),
              std::vector<std::string>{"Mount point not crossed: " + real_docs + "/disk"});
    // Left out, the mount point arrives empty; crossed, the mounted files arrive.
    EXPECT_EQ(entries_below(module + "/actual/docs"), (std::vector<std::string>{"a.txt", "disk"}));
    // hidden.txt arrives in neither copy: media shows the tmpfs contents, and docs shows only the
    // bare mount point.
    EXPECT_EQ(entries_below(module + "/actual/media"),
              (std::vector<std::string>{"b.txt", "disk", "disk/on-disk.txt"}));
    EXPECT_EQ(read_text_file(module + "/actual/media/disk/on-disk.txt"), "media disk");
}

TEST(Selection, HardLinksAndSparseFilesArriveAsTheyAreWhenAsked)
{
    backup_fixture f;
    const std::string module = f.daemon.module_path;
    // 32 MiB, large enough that a copy written out in full stands clearly apart from the 1 MiB
    // bound below.
    constexpr std::uintmax_t sparse_size = std::uintmax_t{32} << 20;
    for (const char* name : {"kept", "plain"}) {
        std::string dir = f.make_source(name, {{"a.txt", "linked"}});
        fs::create_hard_link(dir + "/a.txt", dir + "/b.txt");
        write_sparse_file(dir + "/disk.img", sparse_size);
    }
    // Only kept gets the keys; plain is synced with the defaults.
    ASSERT_TRUE(back_up_kept_and_plain(f, "hardlinks = true\nsparse = On\n"));

    const std::string kept = module + "/actual/kept/", plain = module + "/actual/plain/";
    // kept's two names share one inode on the server, while plain's arrive as two separate files
    // with equal content.
    EXPECT_EQ(stat_of(kept + "a.txt").st_ino, stat_of(kept + "b.txt").st_ino);
    EXPECT_NE(stat_of(plain + "a.txt").st_ino, stat_of(plain + "b.txt").st_ino);
    EXPECT_EQ(read_text_file(kept + "b.txt"), "linked");
    for (const std::string& dir : {kept, plain})
        EXPECT_EQ(fs::file_size(dir + "disk.img"), sparse_size) << dir;
    const auto allocated = [&](const std::string& path) {
        // st_blocks counts 512-byte units whatever the file system's block size, hence the fixed
        // factor.
        return static_cast<std::uintmax_t>(stat_of(path).st_blocks) * 512;
    };
    // kept's image keeps its hole; plain's is written out in full, so its allocation reaches at
    // least its length.
    EXPECT_LT(allocated(kept + "disk.img"), std::uintmax_t{1} << 20);
    EXPECT_GE(allocated(plain + "disk.img"), sparse_size);
}

TEST(Selection, AclsAndExtendedAttributesReachADaemonWithFakeSuper)
{
    // Without fake super, a daemon that may not set owners or ACLs would drop them; the module
    // line makes it store them as attributes.
    backup_fixture f({.module_lines = "  fake super = yes\n"});
    const std::string module = f.daemon.module_path;
    const std::string acl = acl_granting_user_1234();
    for (const char* name : {"kept", "plain"}) {
        const std::string file = f.make_source(name, {{"f.txt", "attributed"}}) + "/f.txt";
        // GTEST_SKIP returns from the whole test, so a file system that rejects either attribute
        // skips both sources.
        if (setxattr(file.c_str(), "user.color", "blue", 4, 0) != 0 ||
            setxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
            GTEST_SKIP() << "this file system takes no ACLs or user attributes: "
                         << std::strerror(errno);
    }
    ASSERT_TRUE(back_up_kept_and_plain(f, "acls = true\nxattrs = yes\n"));

    // The daemon keeps what it may not set as attributes of its own: the ACL among them.
    const std::string kept = module + "/actual/kept/f.txt", plain = module + "/actual/plain/f.txt";
    EXPECT_EQ(attribute(kept, "user.color"), "blue");
    // Only the presence of the 4-byte id 1234, in native order, is checked inside the stored
    // value, not the value's whole layout.
    std::optional<std::string> stored_acl = attribute(kept, "user.rsync.%aacl");
    ASSERT_TRUE(stored_acl.has_value());
    const std::uint32_t user = 1234;
    EXPECT_NE(stored_acl->find(std::string(reinterpret_cast<const char*>(&user), sizeof user)),
              std::string::npos);
    // plain got neither key, so neither attribute arrives, though its content does.
    EXPECT_EQ(attribute(plain, "user.color"), std::nullopt);
    EXPECT_EQ(attribute(plain, "user.rsync.%aacl"), std::nullopt);
    EXPECT_EQ(read_text_file(plain), "attributed");
}
