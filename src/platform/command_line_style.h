// How this system's programs write options on their command lines.
#pragma once

// True on Windows, where any "/word" is an option; false on POSIX systems, where "/word"
// is a path unless the program knows it as an option.
bool slash_words_are_options();
