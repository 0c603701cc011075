// Configuration lookups through the library's configuration reader.
#include "run/config.h"

#include <allegro.h>

void load_configuration(const std::string& path)
{
    set_config_file(path.c_str());
}

std::string config_value(const std::string& section, const std::string& key,
                         const std::string& fallback)
{
    const char* value = get_config_string(section.c_str(), key.c_str(), nullptr);
    if (value == nullptr || *value == '\0')
        return fallback;
    return value;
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
