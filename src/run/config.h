// The per-user configuration file: loading it once and looking values up with the
// fallback rule (a missing or empty value gives the caller's default; section and key
// names match in any letter case).
#pragma once

#include <string>
#include <vector>

#include "run/config_reader.h"
#include "run/run_state.h"

// The daemon password used when neither a directory section nor [default] gives one.
constexpr const char* builtin_fallback_password = "blankBLANKblankBLANKblankBLANKblankBLANK";

// Makes the file the configuration of this run: it is read once, here, and never
// written. A file that cannot be read counts as empty. Loading again replaces the
// previous file. When lines is given, the file's named lines are put there as well
// (for reports that point at lines).
void load_configuration(const std::string& path, std::vector<config_line>* lines = nullptr);

// The value of key in section, or fallback when the key is missing or its value empty.
// Costs the same for every key, however large the file.
std::string config_value(const std::string& section, const std::string& key,
                         const std::string& fallback);

// host, share, hostpath, login and password of [default], read in that order; the
// password falls back to builtin_fallback_password.
server_defaults read_server_defaults();
