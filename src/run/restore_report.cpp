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
    return with_thousands(n) + (n == 1 ? " file" : " files");
}

std::string bytes_text(std::uint64_t n)
{
    return with_thousands(n) + (n == 1 ? " byte" : " bytes");
}

}  // namespace

bool replaces_local_file(const rsync_item& item)
{
    return (item.update == '>' || item.update == 'c' || item.update == 'h') && item.type != 'd' &&
           !item.deleting && !item_is_new(item);
}

std::string restore_item_lines(restore_tally& tally, const rsync_item& item,
                               bool replaces_local, const std::string& suffix, bool dry_run)
{
    if (item.deleting)
        return {};
    std::string lines;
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
    if (tally.written.insert(item.path).second) {
        tally.files += 1;
        tally.bytes += item.size;
    }
    lines += std::string(dry_run ? "would restore " : "restoring ") + shown(item.path) + "\n";
    return lines;
}

std::string restore_summary(const restore_tally& tally, bool dry_run, std::uint64_t not_back)
{
    std::string kept = tally.kept_aside == 0
                           ? std::string()
                           : "; " + with_thousands(tally.kept_aside) +
                                 (tally.kept_aside == 1 ? " local file" : " local files") +
                                 (dry_run ? " would be kept aside" : " kept aside");
    if (dry_run)
        return "Would restore " + files_text(tally.files) + " (" + bytes_text(tally.bytes) + ")" +
               kept + ". Nothing was changed.";
    if (not_back == 0)
        return "Restored " + files_text(tally.files) + " (" + bytes_text(tally.bytes) + ")" + kept +
               ".";
    std::uint64_t back = tally.files > not_back ? tally.files - not_back : 0;
    return "Restored " + with_thousands(back) + " of " + files_text(tally.files) + "; " +
           with_thousands(not_back) + " did not come back" + kept + ".";
}
