// What one itemized line of a comparison means: rsync compares the source (sending) with
// the server's mirror (receiving) by contents, without changing anything, and each item
// it would change is one difference of a kind the user can act on.
#pragma once

#include <optional>
#include <string>

#include "run/itemized.h"

enum class difference_kind {
    missing_on_server,   // here, not on the server
    only_on_server,      // on the server, deleted here since the last run
    changed_here,        // different size or modification time: changed since the last run
    damaged_on_server,   // same size and modification time, different contents
    attributes_differ,   // same contents; permissions, owner, group, time, ... differ
};

struct difference {
    difference_kind kind;
    std::string path;
    std::string detail;  // which attributes differ ("permissions, owner"); else empty
};

// The difference an item of the comparison shows; none for an item that is the same on
// both sides, or a folder whose time alone differs (adding or removing a file changes a
// folder's time: the file itself is the difference).
std::optional<difference> classify_compared_item(const rsync_item& item);

// The words of a kind, as each difference's line shows them ("damaged on the server").
const char* difference_words(difference_kind kind);
