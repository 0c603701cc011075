// The mirror, dated copies and file versions of a directory, from listings.
#include "run/server_copies.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "platform/text.h"

namespace {

// The label comes first; for dated copies an empty part follows, standing for the copy's folder at
// any name; then each nonempty name of inside, so an empty inside adds no names.
std::vector<path_part> as_parts(const std::string& label, const std::string& inside,
                                bool any_between)
{
    std::vector<path_part> parts{label};
    if (any_between)
        parts.push_back(std::nullopt);
    for (std::string& name : split_nonempty(inside, "/"))
        parts.push_back(std::move(name));
    return parts;
}

// "<label>/<inside>", or the label alone for the directory itself.
std::string below(const std::string& label, const std::string& inside)
{
    return inside.empty() ? label : label + "/" + inside;
}

// Linear search that returns the first entry with exactly this path, or nullptr when none has it.
const server_entry* entry_at(const std::vector<server_entry>& entries, const std::string& path)
{
    for (const server_entry& entry : entries)
        if (entry.path == path)
            return &entry;
    return nullptr;
}

}  // namespace

std::vector<std::vector<path_part>> mirror_paths(const std::string& label,
                                                 const std::string& inside)
{
    return {as_parts(label, inside, false)};
}

std::vector<std::vector<path_part>> dated_copy_paths(const std::string& label,
                                                     const std::string& inside)
{
    return {as_parts(label, inside, true)};
}

bool mirror_listed(const std::vector<server_entry>& entries, const std::string& label)
{
    // The label's own entry must be a folder: a file named like the label, or no entry at all,
    // gives false.
    const server_entry* folder = entry_at(entries, label);
    return folder != nullptr && folder->kind == 'd';
}

std::vector<std::string> dated_copy_names(const std::vector<server_entry>& entries,
                                          const std::string& label)
{
    std::vector<std::string> names;
    // The trailing slash keeps "docsx/..." out of the copies of "docs".
    const std::string prefix = label + "/";
    for (const server_entry& entry : entries) {
        if (entry.kind != 'd' || entry.path.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::string name = entry.path.substr(prefix.size());
        // Only direct children count: "docs/2026-12-12_074911/a" still has a slash left and is
        // skipped.
        if (!name.empty() && name.find('/') == std::string::npos)
            names.push_back(name);
    }
    // Descending text order; date stamps of the form used here then put the newest first.
    std::sort(names.begin(), names.end(), std::greater<>());
    return names;
}

std::vector<file_version> versions_of(const std::vector<server_entry>& mirror_entries,
                                      const std::vector<server_entry>& dated_entries,
                                      const std::string& label, const std::string& inside)
{
    std::vector<file_version> versions;
    if (const server_entry* current = entry_at(mirror_entries, below(label, inside)))
        versions.push_back({"current", *current});
    // The keys view strings inside dated_entries, which outlive the map; try_emplace keeps the
    // first entry of a repeated path.
    std::unordered_map<std::string_view, const server_entry*> dated;
    for (const server_entry& entry : dated_entries)
        dated.try_emplace(entry.path, &entry);
    // Each copy is looked up as "<label>/<copy>/<inside>", so a copy lacking the path adds nothing
    // and the order stays newest first.
    for (const std::string& copy : dated_copy_names(dated_entries, label)) {
        auto kept = dated.find(below(label + "/" + copy, inside));
        if (kept != dated.end())
            versions.push_back({copy, *kept->second});
    }
    return versions;
}
