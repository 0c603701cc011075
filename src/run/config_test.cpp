#include "run/config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

void load_text(const std::string& text)
{
    fs::path path = fs::temp_directory_path() / ("quorvel-config-test-" + std::to_string(getpid()));
    std::ofstream(path) << text;
    load_configuration(path.string());
    fs::remove(path);
}

}  // namespace

TEST(Configuration, DefaultsAndFallbacks)
{
    load_text("[default]\nhost = backup.example\nshare = homes\nlogin = ann\nhostpath =\n"
              "[DIR3]\nLabel = docs\nPath = /home/ann\n# comment = ignored\n");
    server_defaults d = read_server_defaults();
    EXPECT_EQ(d.host, "backup.example");
    EXPECT_EQ(d.share, "homes");
    EXPECT_EQ(d.login, "ann");
    EXPECT_EQ(d.hostpath, "");
    EXPECT_EQ(d.password, builtin_fallback_password);
    EXPECT_EQ(std::string(builtin_fallback_password).size(), 40u);

    EXPECT_EQ(config_value("dir3", "label", ""), "docs");
    EXPECT_EQ(config_value("Dir3", "PATH", ""), "/home/ann");
    EXPECT_EQ(config_value("dir3", "host", d.host), "backup.example");
    EXPECT_EQ(config_value("dir3", "# comment", "none"), "none");
    EXPECT_EQ(config_value("default", "hostpath", "fallback"), "fallback");
}

TEST(Configuration, EmptyFileGivesEveryDefault)
{
    load_text("");
    server_defaults d = read_server_defaults();
    EXPECT_EQ(d.host, "");
    EXPECT_EQ(d.password, builtin_fallback_password);
    EXPECT_EQ(config_value("prerun", "cmd0", ""), "");
}
