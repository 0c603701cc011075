#include "exec/drive_path.h"

#include <gtest/gtest.h>

#include "exec/rsync_path.h"

namespace {

struct path_case {
    std::string input;
    bool trailing;
    int result;
    std::string output;
};

}  // namespace

TEST(CygdrivePath, Table)
{
    path_case cases[] = {
        {"C:\\Users\\Ann\\Documents", false, 0, "/cygdrive/c/Users/Ann/Documents"},
        {"C:\\Users\\Ann\\Documents", true, 0, "/cygdrive/c/Users/Ann/Documents/"},
        {"D:/Data//Work\\", false, 0, "/cygdrive/d/Data/Work"},
        {"C:\\", false, 0, "/cygdrive/c"},
        {"C:/", false, 0, "/cygdrive/c"},
        {"C:\\", true, 0, "/cygdrive/c/"},
        {"C:/", true, 0, "/cygdrive/c/"},
        {"e:\\My Files", false, 0, "/cygdrive/e/My Files"},
        {"Z:\\a\\.\\..\\B", false, 0, "/cygdrive/z/a/./../B"},
        {"1:\\x", false, 0, "/cygdrive/1/x"},
        {"\xC3:\\\xC3\xA9t\xE9", false, 0, "/cygdrive/\xC3/\xC3\xA9t\xE9"},
        {"C:", false, -1, "/cygdrive/"},
        {"C:", true, -1, "/cygdrive/"},
        {"", false, -1, "/cygdrive/"},
        {"", true, -1, "/cygdrive/"},
        {"C:x", false, -2, "/cygdrive/"},
        {"C:x", true, -2, "/cygdrive/"},
        {"CX/a", false, -2, "/cygdrive/"},
        {"\\\\server\\share\\dir", false, -2, "/cygdrive/"},
        {"\\\\server\\share\\dir", true, -2, "/cygdrive/"},
        {"a/b/c", false, -2, "/cygdrive/"},
        {"a/b/c", true, -2, "/cygdrive/"},
    };
    for (auto& c : cases) {
        std::string out = "left over";
        EXPECT_EQ(to_cygdrive_path(c.input, c.trailing, out), c.result) << c.input;
        EXPECT_EQ(out, c.output) << c.input;
    }
}

TEST(PosixRsyncPath, Table)
{
    path_case cases[] = {
        {"/home/ann/Documents", false, 0, "/home/ann/Documents"},
        {"/home/ann/Documents", true, 0, "/home/ann/Documents/"},
        {"//home///ann//Documents//", false, 0, "/home/ann/Documents"},
        {"//home///ann//Documents//", true, 0, "/home/ann/Documents/"},
        {"/", false, 0, "/"},
        {"/", true, 0, "/"},
        {"///", false, 0, "/"},
        {"/My Files/a\\b/./../c", false, 0, "/My Files/a\\b/./../c"},
        {"/\xFF\xC3/x", true, 0, "/\xFF\xC3/x/"},
        {"", false, -1, ""},
        {"", true, -1, ""},
        {"home/ann", false, -2, ""},
        {"./x", true, -2, ""},
        {"C:\\Users\\Ann", false, -2, ""},
        {"\\\\server\\share", false, -2, ""},
        {"~/Documents", false, -2, ""},
    };
    for (auto& c : cases) {
        std::string out = "left over";
        EXPECT_EQ(to_posix_rsync_path(c.input, c.trailing, out), c.result) << c.input;
        EXPECT_EQ(out, c.output) << c.input;
    }
}

