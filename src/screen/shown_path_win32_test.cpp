// The path a status box shows on Windows.
#include "screen/shown_path.h"

#include <gtest/gtest.h>

// Drive paths lose the /cygdrive/ prefix (the bare prefix reads as .\), while network,
// drive-letter and empty paths only get their slashes turned into backslashes.
TEST(WindowsShownPath, ShownPathReadsTheDriveFormBack)
{
    struct { const char* path; const char* shown; } cases[] = {
        {"/cygdrive/c/Users/joe/Documents/", "c\\Users\\joe\\Documents\\"},
        {"/cygdrive/", ".\\"},
        {"/cygdrive/d/", "d\\"},
        {"//server/share/folder/", "\\\\server\\share\\folder\\"},
        {"C:/Data/Docs", "C:\\Data\\Docs"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shown_path(c.path), c.shown) << c.path;
}
