// Entry of the unit-test binary: the library's text format and file layer are set up
// once, as the program does at start, without any window or input device.
#include <allegro.h>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    set_uformat(U_UTF8);
    install_allegro(SYSTEM_NONE, &errno, atexit);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
