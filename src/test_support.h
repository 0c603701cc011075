// What the tests share: a scratch directory of their own, and files and the
// application log read back.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The piece, that many times over.
std::string repeated(const std::string& piece, int times);

// A new, empty directory below the system's temporary directory, named after the test
// with a suffix that no other test process uses at the same time. The test removes it.
std::filesystem::path fresh_test_directory(const std::string& name);

// The whole file as text (line ends read as "\n" on every system); empty when missing.
std::string read_text(const std::filesystem::path& file);

// The file's lines, in text mode, without their line ends.
std::vector<std::string> read_lines(const std::filesystem::path& file);

// The messages of the application log in order, each without its "YYYY-MM-DD hh:mm:ss - "
// stamp; lines without a stamp (the banner) are left out.
std::vector<std::string> logged_messages(const std::filesystem::path& log);
