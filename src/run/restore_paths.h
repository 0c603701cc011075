// The paths a user names inside a configured directory, in the one form the server stores
// them in: "/" between the names, relative to the directory's top, no "." or "..".
// Nothing a user writes can name a place outside the directory, on the server or here.
#pragma once

#include <optional>
#include <string>

// The path as the server stores it below the directory's top; "" names the directory
// itself. "/" and "\" both separate names (as in configured paths); empty names and "."
// are dropped and ".." takes back the name before it. A path written from the root
// ("/home/ann/docs/a.txt", "C:\Users\ann\a.txt") must lie inside local_root, the
// directory's configured path, and is taken relative to it. No value when the path
// leaves the directory (more ".." than names before them, or an absolute path outside
// local_root) or holds a NUL byte.
std::optional<std::string> wanted_path_inside(const std::string& written,
                                                 const std::string& local_root);

// The path's parent below the top ("a/b/c" -> "a/b", "a" -> ""); "" for "".
std::string parent_inside(const std::string& inside_path);

// True when the path, as wanted_path_inside gives it, is the wanted path or lies below
// it ("a/b" is within "a" and within "", not within "a/bc").
bool within(const std::string& path, const std::string& wanted);
