// The user's folders on POSIX desktops: XDG user directories, defaults and expansion.
#include "platform/special_folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Sets a variable for the test's lifetime and puts the old value back afterwards.
struct scoped_env {
    std::string name;
    std::optional<std::string> old;
    // The old value is read before the change so that the destructor can restore it; a variable
    // that was unset is unset again rather than set to empty.
    scoped_env(const char* n, const std::optional<std::string>& value) : name(n)
    {
        if (const char* v = getenv(n))
            old = v;
        if (value)
            setenv(n, value->c_str(), 1);
        else
            unsetenv(n);
    }
    ~scoped_env()
    {
        if (old)
            setenv(name.c_str(), old->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

// A folder name or configured path, the result it gives, and the text it gives back.
struct folder_case {
    std::string text;
    int result;
    // In the lookup cases it is compared only when the result is 0; in the expansion cases it is
    // always compared, failures included.
    std::string expected;
};

}  // namespace

class SpecialFoldersTest : public testing::Test {
protected:
    // Each test gets its own tree named by process id, with Documents and Desktop created and
    // Favorites left out, so that its absence can be tested.
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("quorvel-folders-test-" + std::to_string(getpid()));
        home = (root / "home").string();
        fs::create_directories(home + "/Documents");
        fs::create_directories(home + "/Desktop");
        // Refilling the table for every test is harmless, because insert_or_assign only overwrites
        // the same four entries.
        fill_folder_table();
    }
    void TearDown() override { fs::remove_all(root); }

    void write_user_dirs(const std::string& config_dir, const std::string& text)
    {
        fs::create_directories(config_dir);
        std::ofstream(config_dir + "/user-dirs.dirs") << text;
    }

    fs::path root;
    std::string home;
    // Every test starts with HOME and XDG_CONFIG_HOME unset and gets the caller's values back when
    // the fixture is destroyed, so a test's setenv calls never outlive it.
    scoped_env saved_home{"HOME", std::nullopt};
    scoped_env saved_config{"XDG_CONFIG_HOME", std::nullopt};
};

TEST_F(SpecialFoldersTest, LookupDefaultsAndFailures)
{
    setenv("HOME", home.c_str(), 1);
    folder_case cases[] = {
        {"documents", 0, home + "/Documents"},
        {"desktop", 0, home + "/Desktop"},
        {"profile", 0, home},
        {"favorites", -2, ""},  // $HOME/Favorites does not exist
        {"Documents", 0, home + "/Documents"},
        {"DESKTOP", 0, home + "/Desktop"},
        {"music", -1, ""},
        {"", -1, ""},
    };
    for (auto& c : cases) {
        std::string out;
        EXPECT_EQ(lookup_special_folder(c.text, out), c.result) << c.text;
        if (c.result == 0) {
            EXPECT_EQ(out, c.expected) << c.text;
        }
    }
    // The failed lookup must not have created the folder.
    EXPECT_FALSE(fs::exists(home + "/Favorites"));

    fs::create_directory(home + "/Favorites");
    std::string out;
    EXPECT_EQ(lookup_special_folder("favorites", out), 0);
    EXPECT_EQ(out, home + "/Favorites");

    // Without HOME no folder can be given, so even the profile lookup reports -2.
    unsetenv("HOME");
    EXPECT_EQ(lookup_special_folder("profile", out), -2);
}

TEST_F(SpecialFoldersTest, UserDirsFileNamesDocumentsAndDesktop)
{
    setenv("HOME", home.c_str(), 1);
    fs::create_directories(home + "/My \"Docs\"");
    fs::create_directories(root / "elsewhere" / "desk");
    std::string elsewhere = (root / "elsewhere").string();

    // Without XDG_CONFIG_HOME the file is read from $HOME/.config.
    write_user_dirs(home + "/.config",
                    "# XDG_DOCUMENTS_DIR=\"$HOME/nowhere\"\n"
                    "XDG_DOCUMENTS_DIR=\"$HOME/old\"\n"
                    "  XDG_DOCUMENTS_DIR = \"$HOME/My \\\"Docs\\\"/\"\n"
                    "XDG_DESKTOP_DIR=\"relative/desk\"\n"
                    "XDG_DESKTOP_DIR=$HOME/unquoted\n");
    // The commented-out line is skipped, the later of the two DOCUMENTS lines wins, blanks around
    // the key and "=" are allowed, escaped quotes are kept, and the final slash is removed.
    std::string out;
    EXPECT_EQ(lookup_special_folder("documents", out), 0);
    EXPECT_EQ(out, home + "/My \"Docs\"");
    // Both DESKTOP lines are rejected, one for a relative value and one for a missing quote, so
    // the default $HOME/Desktop is used.
    EXPECT_EQ(lookup_special_folder("desktop", out), 0);
    EXPECT_EQ(out, home + "/Desktop");

    // XDG_CONFIG_HOME moves the file; an absolute value is taken as it is.
    write_user_dirs(elsewhere, "XDG_DESKTOP_DIR=\"" + elsewhere + "/desk\"\n"
                               "XDG_DOCUMENTS_DIR=\"$HOME/missing\"\n");
    setenv("XDG_CONFIG_HOME", elsewhere.c_str(), 1);
    EXPECT_EQ(lookup_special_folder("desktop", out), 0);
    EXPECT_EQ(out, elsewhere + "/desk");
    // Once the file names a folder, the default is not tried: $HOME/missing does not exist, so the
    // result is -2 and nothing is created.
    EXPECT_EQ(lookup_special_folder("documents", out), -2);
    EXPECT_FALSE(fs::exists(home + "/missing"));
}

TEST_F(SpecialFoldersTest, FolderPathLongerThan260BytesFails)
{
    // Two 100-byte components make home long enough that the documents path can be padded to
    // exactly 260 bytes, the longest length accepted.
    std::string long_home = home + "/" + std::string(100, 'a') + "/" + std::string(100, 'b');
    std::string documents = long_home + "/" + std::string(260 - long_home.size() - 1, 'd');
    ASSERT_EQ(documents.size(), 260u);
    fs::create_directories(documents);
    // The desktop path adds 68 bytes to long_home, which takes it past 260 bytes, so its lookup
    // gives -3 and its expansion fails.
    fs::create_directories(long_home + "/Desktop" + std::string(60, 'x'));
    setenv("HOME", long_home.c_str(), 1);
    write_user_dirs(long_home + "/.config",
                    "XDG_DOCUMENTS_DIR=\"" + documents + "\"\n"
                    "XDG_DESKTOP_DIR=\"$HOME/Desktop" + std::string(60, 'x') + "\"\n");

    std::string out;
    EXPECT_EQ(lookup_special_folder("documents", out), 0);
    EXPECT_EQ(out, documents);
    EXPECT_EQ(lookup_special_folder("desktop", out), -3);
    EXPECT_EQ(expand_special_folders("%desktop%/x", out), 2);
}

TEST_F(SpecialFoldersTest, ExpansionTable)
{
    setenv("HOME", home.c_str(), 1);
    scoped_env drive("QUORVEL_TEST_DRIVE", "/mnt/drive with \"blank");
    scoped_env unset("QUORVEL_TEST_UNSET", std::nullopt);
    // Its 260 bytes are one more than the longest name that is looked up.
    std::string long_name(260, 'n');
    // "%%" closes an empty name, which does not resolve. A "%" with no partner stays literal
    // together with the rest of the path. Quotes are dropped even inside a name, while an
    // apostrophe stays part of the name and breaks the match. A known folder that is missing, such
    // as favorites, fails instead of falling back to a variable. Bytes of cut UTF-8 sequences pass
    // through untouched. On failure out holds what was built before the failing name.
    folder_case cases[] = {
        {"%documents%/Projects", 0, home + "/Documents/Projects"},
        {"%documents%\\Projects\\", 0, home + "/Documents/Projects/"},
        {"%Documents%", 0, home + "/Documents"},
        {"%DESKTOP%", 0, home + "/Desktop"},
        // A name that is no special folder is an environment variable, if there is one.
        {"%QUORVEL_TEST_DRIVE%/Data", 0, "/mnt/drive with blank/Data"},
        {"%QUORVEL_TEST_UNSET%/Data", 2, ""},
        {"D:\\My Files\\x", 0, "D:/My Files/x"},
        {"\"D:\\My Files\\x\"", 0, "D:/My Files/x"},
        {"'D:\\My Files\\x'", 0, "'D:/My Files/x'"},
        {"/srv/Bob's files", 0, "/srv/Bob's files"},
        {"/srv/\"Bob's\" files", 0, "/srv/Bob's files"},
        {"D:/100%%/x", 2, "D:/100"},
        {"D:/Backup%documents", 0, "D:/Backup%documents"},
        {"C:\\Sales\\100% done", 0, "C:/Sales/100% done"},
        {"/srv/src/%20stuff", 0, "/srv/src/%20stuff"},
        {"%documents%/50%", 0, home + "/Documents/50%"},
        {"/x/%un\"closed", 0, "/x/%unclosed"},
        {"/x/%", 0, "/x/%"},
        {"%profile%/a/%desktop%", 0, home + "/a/" + home + "/Desktop"},
        {"%documents%%desktop%", 0, home + "/Documents" + home + "/Desktop"},
        {"/x/%music%/y", 2, "/x/"},
        {"/x/%favorites%/y", 2, "/x/"},
        {"%doc\"uments%", 0, home + "/Documents"},
        {"%docu'ments%", 2, ""},
        {"/x/%" + long_name + "%", 2, "/x/"},
        {"/x/%" + long_name, 0, "/x/%" + long_name},
        {"/x\xC3/\xFF%profile%\xE2\x82", 0, "/x\xC3/\xFF" + home + "\xE2\x82"},
        {"", 0, ""},
    };
    for (auto& c : cases) {
        // out starts out non-empty to show that the expansion clears it first, even when it then
        // returns 2.
        std::string out = "left over";
        EXPECT_EQ(expand_special_folders(c.text, out), c.result) << c.text;
        EXPECT_EQ(out, c.expected) << c.text;
    }
}
