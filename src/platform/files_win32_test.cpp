// Directories and files on Windows, with names beyond the ANSI code page.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

TEST(WindowsFiles, DirectoriesAndFilesWithWideNames)
{
    fs::path root = fs::temp_directory_path() / fs::path(u8"quorvel files ž€ 日本");
    fs::remove_all(root);
    fs::create_directories(root);
    std::u8string root_text = root.u8string();
    std::string base(root_text.begin(), root_text.end());

    // The second argument decides whether a missing folder is made: with false the call only
    // reports it, with true it makes it, and once made it reports ok either way.
    EXPECT_EQ(ensure_directory(base + "\\new", false), directory_missing);
    EXPECT_EQ(ensure_directory(base + "\\new", true), directory_ok);
    EXPECT_EQ(ensure_directory(base + "\\new", false), directory_ok);
    // Only the last part of the path is made, so a missing parent leaves the call reporting
    // directory_missing and making nothing.
    EXPECT_EQ(ensure_directory(base + "\\a\\b", true), directory_missing);  // parent missing
    // A final separator changes nothing about a folder, and names no file.
    EXPECT_EQ(check_directory((base + "\\new\\").c_str()), directory_ok);
    // A whole drive ends in its separator, and the test assumes that a drive Z: exists where it
    // runs.
    EXPECT_EQ(check_directory("Z:\\"), directory_ok);
    // A null path is reported as missing rather than read.
    EXPECT_EQ(check_directory(nullptr), directory_missing);

    // The file's contents do not matter, only that a regular file is there.
    std::ofstream(root / "rsync.exe") << "MZ";
    // file_missing answers 0 when the file is there, and the directory may be given with a final
    // separator.
    EXPECT_EQ(file_missing(base + "\\", "rsync.exe"), 0);
    // A folder in the file's place counts as missing, answering 1.
    EXPECT_EQ(file_missing(base, "new"), 1);
    // An existing file in the folder's place is reported as not a directory instead of being
    // replaced.
    EXPECT_EQ(ensure_directory(base + "\\rsync.exe", true), directory_not_a_dir);
    EXPECT_FALSE(remove_empty_directory(base));  // it holds new and rsync.exe
    EXPECT_TRUE(remove_empty_directory(base + "\\new"));
    EXPECT_EQ(ensure_directory(base + "\\new", false), directory_missing);
    // A final separator after a file's name names no file, so it counts as missing.
    EXPECT_EQ(file_missing(base + "\\rsync.exe\\", ""), 1);
    fs::remove_all(root);
}

namespace {

// The security identifiers that the folder's access list lets in, in "S-..." form.
std::vector<std::string> allowed_accounts(const std::string& folder)
{
    std::vector<std::string> accounts;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PACL list = nullptr;
    // fs::path built from a std::string reads it in the ANSI code page, so this helper is given
    // only the plain names of the owner-only test.
    if (GetNamedSecurityInfoW(fs::path(folder).wstring().c_str(), SE_FILE_OBJECT,
                              DACL_SECURITY_INFORMATION, nullptr, nullptr, &list, nullptr,
                              &descriptor) != ERROR_SUCCESS)
        return accounts;
    // A null access list lets everyone in and has no entries to list, so the loop stops at once;
    // deny entries are passed over.
    for (DWORD i = 0; list != nullptr && i < list->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* entry = nullptr;
        wchar_t* text = nullptr;
        if (GetAce(list, i, reinterpret_cast<void**>(&entry)) &&
            entry->Header.AceType == ACCESS_ALLOWED_ACE_TYPE &&
            ConvertSidToStringSidW(&entry->SidStart, &text)) {
            accounts.push_back(fs::path(text).string());
            LocalFree(text);
        }
    }
    // The list points into the descriptor, so freeing the descriptor frees both.
    LocalFree(descriptor);
    return accounts;
}

}  // namespace

TEST(WindowsFiles, OwnerOnlyFolderLetsInOnlyTheAccountAdministratorsAndSystem)
{
    fs::path root = fs::temp_directory_path() / "quorvel owner only";
    fs::remove_all(root);
    fs::create_directories(root);
    const std::string owner_only = root.string() + "\\ann";
    const std::string shared = root.string() + "\\log";
    ASSERT_EQ(ensure_directory(owner_only, true, directory_access::owner_only), directory_ok);
    // Made with default access, this folder is the plain case the owner-only one is compared with.
    ASSERT_EQ(ensure_directory(shared, true), directory_ok);

    // Wine keeps only what the Unix mode can say (the account, and SYSTEM beside it), but
    // that is enough to see that nobody else is let in, as everyone is into a plain folder.
    const std::vector<std::string> admitted = {"S-1-5-18", "S-1-5-32-544"};
    std::vector<std::string> accounts = allowed_accounts(owner_only);
    ASSERT_FALSE(accounts.empty());
    bool account_admitted = false;
    for (const std::string& sid : accounts) {
        bool known = std::find(admitted.begin(), admitted.end(), sid) != admitted.end();
        // Any SID outside the well-known pair is taken to be the running account's own.
        account_admitted = account_admitted || !known;
        // Every other entry must be an account SID, which begins "S-1-5-21-".
        EXPECT_TRUE(known || sid.rfind("S-1-5-21-", 0) == 0) << sid;
        EXPECT_NE(sid, "S-1-1-0") << "everyone";
        EXPECT_NE(sid, "S-1-5-32-545") << "users";
    }
    EXPECT_TRUE(account_admitted);
    std::vector<std::string> plain = allowed_accounts(shared);
    // The plain folder does let Everyone in, so the test can tell the two kinds of folder apart.
    EXPECT_NE(std::find(plain.begin(), plain.end(), "S-1-1-0"), plain.end());
    fs::remove_all(root);
}

TEST(WindowsFiles, EmptyFoldersAndReadableFileSizesWithWideNames)
{
    fs::path root = fs::temp_directory_path() / fs::path(u8"quorvel empty ž€ 日本");
    fs::remove_all(root);
    fs::create_directories(root / "empty");
    // A folder holding only a dot-file is not empty on Windows, where a leading dot hides nothing.
    fs::create_directories(root / "hidden only");
    std::ofstream(root / "hidden only" / ".keep");
    // Binary mode keeps the line end one byte, so the file holds 5 characters plus a newline, 6
    // bytes; text mode would write 7.
    std::ofstream(root / u8"list ž.txt", std::ios::binary) << "*.tmp\n";
    std::u8string root_text = root.u8string();
    std::string base(root_text.begin(), root_text.end());

    EXPECT_TRUE(directory_is_empty(base + "\\empty"));
    // A final separator is not doubled before the wildcard is added.
    EXPECT_TRUE(directory_is_empty(base + "\\empty\\"));
    EXPECT_FALSE(directory_is_empty(base + "\\hidden only"));
    // A missing folder cannot be listed, and that counts as not empty.
    EXPECT_FALSE(directory_is_empty(base + "\\missing"));
    EXPECT_EQ(readable_file_size(base + "\\list \xc5\xbe.txt"), std::optional<std::uintmax_t>(6));
    // A folder has no readable size, and neither does a missing file.
    EXPECT_EQ(readable_file_size(base + "\\empty"), std::nullopt);
    EXPECT_EQ(readable_file_size(base + "\\missing.txt"), std::nullopt);
    fs::remove_all(root);
}
