// The text of --list.
#include "run/list_report.h"

#include <algorithm>

#include "run/mode_text.h"

namespace {

std::string what_it_is(const server_entry& entry)
{
    // A kind letter outside 'd', 'l' and '-' is reported as a special file; only a regular file
    // shows its size, grouped, with "byte" for exactly 1.
    switch (entry.kind) {
    case 'd':
        return "folder";
    case 'l':
        return "link";
    case '-':
        return grouped_number(entry.size) + (entry.size == 1 ? " byte" : " bytes");
    default:
        return "special file";
    }
}

}  // namespace

std::string directories_report(const std::vector<listed_directory>& directories)
{
    std::vector<std::vector<std::string>> rows;
    for (const listed_directory& directory : directories) {
        std::vector<std::string> row = {shown_on_one_line(directory.label),
                                        shown_on_one_line(directory.location)};
        // An unlisted directory's row ends after its third cell; listed ones get a fourth with the
        // copy count.
        if (!directory.listed) {
            row.push_back("not listed");
        } else {
            row.push_back(directory.mirror ? "mirror present" : "no mirror");
            row.push_back(directory.copies.empty()
                              ? "no dated copies"
                              : counted(directory.copies.size(), "dated copy", "dated copies"));
        }
        rows.push_back(row);
    }
    std::vector<std::string> lines = aligned_lines(rows);
    std::string text;
    // Relies on aligned_lines giving one line per row, in row order, so lines[i] belongs to
    // directories[i].
    for (std::size_t i = 0; i < directories.size(); ++i) {
        text += lines[i] + "\n";
        const listed_directory& directory = directories[i];
        // Copies print in the order given; each one is looked up among expiring, so that list's
        // own order does not matter.
        for (const std::string& copy : directory.copies) {
            text += "  " + shown_on_one_line(copy);
            if (std::find(directory.expiring.begin(), directory.expiring.end(), copy) !=
                directory.expiring.end())
                text += "  removed by the next good run (keepdays = " +
                        std::to_string(directory.keep_days) + ")";
            text += "\n";
        }
    }
    return text;
}

std::string versions_report(const std::string& label, const std::string& path,
                            const std::string& location, const std::vector<file_version>& versions)
{
    std::string text = shown_on_one_line(label) + ": " + shown_on_one_line(path) + "  (" +
                       shown_on_one_line(location) + ")\n";
    std::vector<std::vector<std::string>> rows;
    for (const file_version& version : versions)
        rows.push_back({shown_on_one_line(version.held_in), what_it_is(version.entry),
                        version.entry.modified});
    // Only the first two of the three columns get a side: held_in on the left, the size or kind on
    // the right.
    text += aligned_columns(rows, {column_side::left, column_side::right});
    // With no versions, only the header and "0 versions" remain.
    return text + counted(versions.size(), "version", "versions") + "\n";
}
