// The lines a restore prints.
#include "run/restore_report.h"

#include "platform/text.h"
#include "run/outcome_report.h"

namespace {

std::string shown(const std::string& path)
{
    return one_line_text(path, false);
}

std::string files_text(std::uint64_t n)
{
    // Only exactly 1 takes the singular, so 0 reads "0 files"; with_thousands groups digits, as
    // 1234567 becomes "1,234,567" in the tests.
    return with_thousands(n) + (n == 1 ? " file" : " files");
}

std::string bytes_text(std::uint64_t n)
{
    return with_thousands(n) + (n == 1 ? " byte" : " bytes");
}

}  // namespace

// A received, changed or hard-linked non-folder, not being deleted and not taken as new by
// item_is_new: ">f..t" counts, ">f+++" does not.
bool replaces_local_file(const rsync_item& item)
{
    return (item.update == '>' || item.update == 'c' || item.update == 'h') && item.type != 'd' &&
           !item.deleting && !item_is_new(item);
}

std::string restore_item_lines(restore_tally& tally, const rsync_item& item,
                               bool replaces_local, const std::string& suffix, bool dry_run)
{
    // A deletion gives no line and leaves the tally as it was.
    if (item.deleting)
        return {};
    std::string lines;
    // Counted on the caller's word alone, so a folder passed with replaces_local gets a keeping
    // line and no restoring line.
    if (replaces_local) {
        tally.kept_aside += 1;
        lines += std::string(dry_run ? "would keep " : "keeping ") + shown(item.path) + " as " +
                 shown(item.path + suffix) + "\n";
    }
    // Only what arrives as a whole: a received file, a link, device or special file made,
    // a hard link. A file whose attributes alone are set again is the same file.
    bool writes = (item.update == '>' || item.update == 'c' || item.update == 'h') &&
                  item.type != 'd';
    if (!writes)
        return lines;
    // The set stops a path that shows up twice from being counted, or its bytes added, twice; its
    // line is still printed.
    if (tally.written.insert(item.path).second) {
        tally.files += 1;
        tally.bytes += item.size;
    }
    lines += std::string(dry_run ? "would restore " : "restoring ") + shown(item.path) + "\n";
    return lines;
}

namespace {

std::string kept_text(std::uint64_t kept_aside, bool dry_run)
{
    // Empty when nothing was kept aside, so the summary ends right after the byte count.
    if (kept_aside == 0)
        return {};
    return "; " + with_thousands(kept_aside) + (kept_aside == 1 ? " local file" : " local files") +
           (dry_run ? " would be kept aside" : " kept aside");
}

}  // namespace

std::string restore_summary(const restore_tally& tally, bool dry_run)
{
    std::string counts = files_text(tally.files) + " (" + bytes_text(tally.bytes) + ")" +
                         kept_text(tally.kept_aside, dry_run);
    if (dry_run)
        return "Would restore " + counts + ". Nothing was changed.";
    return "Restored " + counts + ".";
}

// No bytes here, and not_back takes no noun: (0, 1, 0) gives "Restored 0 files; 1 did not come
// back."
std::string restore_partial_summary(std::uint64_t back, std::uint64_t not_back,
                                    std::uint64_t kept_aside)
{
    return "Restored " + files_text(back) + "; " + with_thousands(not_back) +
           " did not come back" + kept_text(kept_aside, false) + ".";
}
