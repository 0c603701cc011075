// Special-folder names in configured paths: %documents%, %desktop%, %favorites% and
// %profile% stand for the current user's folders of those kinds.
#pragma once

#include <string>

// Fills the name table with the four names. Called once at start-up.
void fill_folder_table();

// 0 with out holding the folder's path; -1 the name is unknown (names are
// case-sensitive); -2 the system does not give the folder or it does not exist; -3 the
// path is longer than 260 bytes.
int lookup_special_folder(const std::string& name, std::string& out);

// Replaces every %name% in the path by its folder, drops ' and " characters and turns
// separators into the platform's. 0 on success; 2 when a name does not resolve (out
// then holds the text built so far and must not be used).
int expand_special_folders(const std::string& path, std::string& out);
