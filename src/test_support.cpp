// Helpers shared by the tests.
#include "test_support.h"

#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

std::string repeated(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

fs::path fresh_test_directory(const std::string& name)
{
    // Random rather than the process id, which would take a system header: tests of two
    // builds may run side by side.
    std::random_device random;
    fs::path dir = fs::temp_directory_path() / (name + "-" + std::to_string(random()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::string read_text(const fs::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> read_lines(const fs::path& file)
{
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> logged_messages(const fs::path& log)
{
    const std::size_t stamp_size = std::string("YYYY-MM-DD hh:mm:ss - ").size();
    std::vector<std::string> messages;
    for (const std::string& line : read_lines(log))
        if (line.size() >= stamp_size && line.compare(stamp_size - 3, 3, " - ") == 0)
            messages.push_back(line.substr(stamp_size));
    return messages;
}
