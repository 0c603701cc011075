// Existence tests and creation of the program's files and directories.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/separators.h"

// Results of ensure_directory and check_directory.
constexpr int directory_ok = 0;           // the path names a directory (found or created)
constexpr int directory_missing = -1;     // nothing there, and it was not created
constexpr int directory_not_a_dir = -2;   // something is there, but not a directory

// Who may enter a directory that ensure_directory creates.
enum class directory_access { everyone_reads, owner_only };

// 1 when directory + "/" + name is not a plain visible file (missing, a directory or a
// hidden file), 0 when it is one.
int file_missing(const std::string& directory, const std::string& name);

// Tests the path and, when create is true and nothing is there, creates the last
// component only (a missing parent makes the creation fail). An existing
// non-directory is never touched.
int ensure_directory(const std::string& path, bool create,
                     directory_access access = directory_access::everyone_reads);

// ensure_directory without creation; no value counts as missing.
int check_directory(const char* path);

// True when the path names a plain visible file: directories and hidden files do not count.
bool plain_file_exists(const std::string& path);

// What a path names, as the existence tests see it: a hidden file (on POSIX systems a
// name that begins with ".") does not count as a file, nor does a special file (a pipe,
// device or socket: no plain file, and writing to a pipe can wait for ever).
enum class path_kind { missing, directory, visible_file, hidden_file, special_file };
path_kind query_path(const std::string& path);

// Creates one directory with the given access; true on success.
bool make_directory(const std::string& path, directory_access access);

// Creates the directory and every missing directory above it; true when the path names a
// directory afterwards. Something that is not a directory is never touched.
bool make_directories(const std::string& path, directory_access access);

// Removes a file (a link itself, never what it points to, and never a directory); true
// when nothing is left at the path.
bool remove_file(const std::string& path);

// True when the path names a directory that can be read and holds no entry at all (a
// hidden one counts). A directory that cannot be read is not known to be empty: false.
bool directory_is_empty(const std::string& path);

// The size of the file at path when it is a file (hidden or not, never a directory,
// pipe or device) that can be opened for reading; nothing otherwise.
std::optional<std::uintmax_t> readable_file_size(const std::string& path);

// Removes an empty directory; true when it is gone. A directory that holds anything, and
// anything that is not a directory, is left as it is.
bool remove_empty_directory(const std::string& path);

// Opens a file in text mode with a C library mode such as "a" or "w", whatever characters
// its UTF-8 path holds (on Windows lines then end in CR LF); null when it cannot.
std::FILE* open_text_file(const std::string& path, const char* mode);
