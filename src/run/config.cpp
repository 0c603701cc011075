// The run's configuration: the file read once into the reader's tables, and the
// lookups with their fallback rule.
#include "run/config.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "run/config_encoding.h"
#include "run/config_reader.h"

namespace {

// The loaded file, kept for the whole run.
config_table loaded_configuration;

// The whole file; nothing when it cannot be read, as the library's reader then gives
// an empty configuration.
std::string read_file_bytes(const std::string& path)
{
    // The path is UTF-8 on every system; a u8 path keeps it so where narrow paths are not.
    std::ifstream file(std::filesystem::path(std::u8string(path.begin(), path.end())),
                       std::ios::binary);
    if (!file)
        return {};
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return std::move(bytes).str();
}

}  // namespace

void load_configuration(const std::string& path, std::vector<config_line>* lines)
{
    // Whatever encoding a Windows editor saved it in, the reader gets UTF-8 text.
    loaded_configuration = parse_config_text(config_text_as_utf8(read_file_bytes(path)), lines);
}

std::string config_value(const std::string& section, const std::string& key,
                         const std::string& fallback)
{
    const std::string* value = find_config_entry(loaded_configuration, section, key);
    if (value == nullptr || value->empty())
        return fallback;
    return *value;
}

server_defaults read_server_defaults()
{
    server_defaults defaults;
    defaults.host = config_value("default", "host", "");
    defaults.share = config_value("default", "share", "");
    defaults.hostpath = config_value("default", "hostpath", "");
    defaults.login = config_value("default", "login", "");
    defaults.password = config_value("default", "password", builtin_fallback_password);
    return defaults;
}
