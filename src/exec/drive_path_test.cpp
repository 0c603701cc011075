#include "exec/drive_path.h"

#include <gtest/gtest.h>

#include "exec/rsync_path.h"

using path_conversion = int (*)(const std::string&, bool, std::string&);

// Both forms of a local path that rsync takes, the one of Windows drive paths and the one
// of POSIX paths: each input's result and what it gives without and with the trailing
// separator asked for.
TEST(RsyncPathForms, Table)
{
    const path_conversion cygdrive = to_cygdrive_path;
    const path_conversion posix = to_posix_rsync_path;
    struct {
        path_conversion convert;
        std::string input;
        int result;
        std::string output;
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
    };
    for (const auto& c : cases) {
        for (bool trailing : {false, true}) {
            std::string out = "left over";
            EXPECT_EQ(c.convert(c.input, trailing, out), c.result) << c.input << " " << trailing;
            EXPECT_EQ(out, trailing ? c.output_with_separator : c.output) << c.input;
        }
    }
}
