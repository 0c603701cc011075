// Special-folder names in configured paths: %documents%, %desktop%, %favorites% and
// %profile% stand for the current user's folders of those kinds.
#pragma once

#include <optional>
#include <string>

// Fills the name table with the four names. Called once at start-up.
void fill_folder_table();

// 0 with out holding the folder's path; -1 the name is unknown (names match in any
// ASCII letter case); -2 the system does not give the folder or it does not exist; -3 the
// path is longer than 260 bytes.
int lookup_special_folder(const std::string& name, std::string& out);

// Replaces every %name% in the path by its folder, or when the name is no special folder
// by the environment variable of that name; drops " characters (apostrophes stay) and
// turns separators into the platform's. 0 on success; 2 when a name does not resolve (out then holds the text built so far and must not be used). A name longer
// than 259 bytes resolves to nothing; a % without a partner is kept, with the rest of
// the path, as written.
int expand_special_folders(const std::string& path, std::string& out);

// The kinds of folder, numbered as the Windows shell numbers them.
constexpr int folder_documents = 5;
constexpr int folder_favorites = 6;
constexpr int folder_desktop = 16;
constexpr int folder_profile = 40;

// The system's side of the lookup, one per platform: the current path of the user's
// folder of that kind, or no value when the system does not give it or it does not
// exist. Never creates it.
std::optional<std::string> query_user_folder(int folder_kind);
