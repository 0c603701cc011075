// Turning the separators of a path into the platform's own.
#pragma once

#include <string>

// Every "/" and "\" of the path becomes the platform separator. Works byte by byte:
// neither byte occurs inside a multi-byte UTF-8 sequence, so any input, malformed
// UTF-8 included, is handled safely (the library's own routine runs past the end of a
// text that ends in a cut sequence).
void fix_separators(std::string& path);

// fix_separators on a copy.
std::string with_fixed_separators(std::string path);
