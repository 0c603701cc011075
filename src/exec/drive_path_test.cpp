/*
 * Table tests of the path conversions whose results are handed to rsync. One table runs every row
 * through its own conversion twice, without and with the trailing separator, and checks both the
 * result and what the conversion left in out. A second table checks which final separators
 * without_final_separators keeps at drive and share roots. Some rows hold bytes that are not valid
 * UTF-8, showing the conversions work on bytes alone.
 */
#include "exec/drive_path.h"

#include <gtest/gtest.h>

#include "exec/rsync_path.h"

using path_conversion = int (*)(const std::string&, bool, std::string&);

// Both forms of a local path that rsync takes, the one of Windows drive paths and the one
// of POSIX paths: each input's result and what it gives without and with the trailing
// separator asked for.
TEST(RsyncPathForms, Table)
{
    // Named function pointers let each table row carry the conversion it runs.
    const path_conversion cygdrive = to_cygdrive_path;
    const path_conversion posix = to_posix_rsync_path;
    const path_conversion windows = to_windows_rsync_path;
    struct {
        path_conversion convert;
        std::string input;
        // For C: the Windows form passes on the drive form's too-short result but, unlike the
        // drive form, leaves out empty.
        int result;
        std::string output;
        // The expected out when a trailing separator is asked for; on a refusal it equals output.
        std::string output_with_separator;
    } cases[] = {
        {cygdrive, "C:\\Users\\Ann\\Documents", drive_path_ok, "/cygdrive/c/Users/Ann/Documents", "/cygdrive/c/Users/Ann/Documents/"},
        {cygdrive, "D:/Data//Work\\", drive_path_ok, "/cygdrive/d/Data/Work", "/cygdrive/d/Data/Work/"},
        {cygdrive, "C:\\", drive_path_ok, "/cygdrive/c", "/cygdrive/c/"},
        {cygdrive, "C:/", drive_path_ok, "/cygdrive/c", "/cygdrive/c/"},
        {cygdrive, "e:\\My Files", drive_path_ok, "/cygdrive/e/My Files", "/cygdrive/e/My Files/"},
        {cygdrive, "Z:\\a\\.\\..\\B", drive_path_ok, "/cygdrive/z/a/./../B", "/cygdrive/z/a/./../B/"},
        {cygdrive, "1:\\x", drive_path_ok, "/cygdrive/1/x", "/cygdrive/1/x/"},
        {cygdrive, "\xC3:\\\xC3\xA9t\xE9", drive_path_ok, "/cygdrive/\xC3/\xC3\xA9t\xE9", "/cygdrive/\xC3/\xC3\xA9t\xE9/"},
        {cygdrive, "C:", drive_path_too_short, "/cygdrive/", "/cygdrive/"},
        {cygdrive, "", drive_path_too_short, "/cygdrive/", "/cygdrive/"},
        {cygdrive, "C:x", drive_path_refused, "/cygdrive/", "/cygdrive/"},
        {cygdrive, "CX/a", drive_path_refused, "/cygdrive/", "/cygdrive/"},
        {cygdrive, "\\\\server\\share\\dir", drive_path_refused, "/cygdrive/", "/cygdrive/"},
        {cygdrive, "a/b/c", drive_path_refused, "/cygdrive/", "/cygdrive/"},
        {posix, "/home/ann/Documents", drive_path_ok, "/home/ann/Documents", "/home/ann/Documents/"},
        {posix, "//home///ann//Documents//", drive_path_ok, "/home/ann/Documents", "/home/ann/Documents/"},
        {posix, "/", drive_path_ok, "/", "/"},
        {posix, "///", drive_path_ok, "/", "/"},
        {posix, "/My Files/a\\b/./../c", drive_path_ok, "/My Files/a\\b/./../c", "/My Files/a\\b/./../c/"},
        {posix, "/\xFF\xC3/x", drive_path_ok, "/\xFF\xC3/x", "/\xFF\xC3/x/"},
        {posix, "", drive_path_too_short, "", ""},
        {posix, "home/ann", drive_path_refused, "", ""},
        {posix, "./x", drive_path_refused, "", ""},
        {posix, "C:\\Users\\Ann", drive_path_refused, "", ""},
        {posix, "\\\\server\\share", drive_path_refused, "", ""},
        {posix, "~/Documents", drive_path_refused, "", ""},
        // Windows' rsync form: whole drives and trailing separators as the drive form has
        // them, network folders as Cygwin programs read them, and nothing at all for a last
        // name ending in a dot or a blank (Windows drops those; rsync would find nothing).
        {windows, "D:\\", drive_path_ok, "/cygdrive/d", "/cygdrive/d/"},
        {windows, "C:\\Users\\ann\\Documents\\", drive_path_ok, "/cygdrive/c/Users/ann/Documents", "/cygdrive/c/Users/ann/Documents/"},
        {windows, "\\\\server\\share\\folder", drive_path_ok, "//server/share/folder", "//server/share/folder/"},
        {windows, "\\\\server\\share\\folder\\", drive_path_ok, "//server/share/folder", "//server/share/folder/"},
        {windows, "\\\\server\\share", drive_path_ok, "//server/share", "//server/share/"},
        {windows, "//nas/backup me/My Files", drive_path_ok, "//nas/backup me/My Files", "//nas/backup me/My Files/"},
        {windows, "C:\\v1.2 old\\My Files", drive_path_ok, "/cygdrive/c/v1.2 old/My Files", "/cygdrive/c/v1.2 old/My Files/"},
        {windows, "\\\\server", drive_path_refused, "", ""},
        {windows, "\\\\server\\", drive_path_refused, "", ""},
        {windows, "\\\\\\share", drive_path_refused, "", ""},
        {windows, "C:\\Data.", drive_path_refused, "", ""},
        {windows, "C:\\Data\\Reports .\\", drive_path_refused, "", ""},
        {windows, "C:\\Data\\Reports ", drive_path_refused, "", ""},
        {windows, "\\\\server\\share\\folder.", drive_path_refused, "", ""},
        {windows, "relative\\dir", drive_path_refused, "", ""},
        {windows, "C:", drive_path_too_short, "", ""},
    };
    for (const auto& c : cases) {
        // Each row runs twice, and a refused row expects the same out both times.
        for (bool trailing : {false, true}) {
            // Preset so that a row also fails when a conversion leaves out untouched: a refused
            // drive form must leave exactly "/cygdrive/", the other two an empty string.
            std::string out = "left over";
            EXPECT_EQ(c.convert(c.input, trailing, out), c.result) << c.input << " " << trailing;
            EXPECT_EQ(out, trailing ? c.output_with_separator : c.output) << c.input;
        }
    }
}

TEST(WindowsPathRoots, FinalSeparatorsGoExceptAtARoot)
{
    struct { const char* path; const char* kept; } cases[] = {
        {"C:\\Users\\ann\\Documents\\", "C:\\Users\\ann\\Documents"},
        {"C:\\Users\\ann\\\\/", "C:\\Users\\ann"},
        {"C:\\Users", "C:\\Users"},
        {"D:\\", "D:\\"},
        {"D:/", "D:/"},
        {"D:\\\\", "D:\\"},
        {"\\\\server\\share\\", "\\\\server\\share\\"},
        {"\\\\server\\share\\folder\\", "\\\\server\\share\\folder"},
        {"\\\\server\\share", "\\\\server\\share"},
        {"", ""},
    };
    // \\server\share without a final separator comes back as it is: nothing is cut, so the
    // share-root branch is not taken.
    for (const auto& c : cases)
        EXPECT_EQ(without_final_separators(c.path), c.kept) << c.path;
}
