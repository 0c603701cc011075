// Reading rsync's progress records and writing the progress line.
#include "run/transfer_progress.h"

#include <string_view>

#include "platform/text.h"

bool take_progress_record(transfer_progress& progress, const std::string& line)
{
    // A record starts with its byte count, an item line with its letters: most lines are
    // items, and are told apart here without being split.
    const std::size_t start = line.find_first_not_of(' ');
    // Only a digit or one of rsync's separators may start a record. An empty or all-blank line
    // stops here.
    if (start == std::string::npos ||
        std::string_view("0123456789,.'").find(line[start]) == std::string_view::npos)
        return false;
    std::vector<std::string> fields = split_nonempty(line, " ");
    // At least four fields are needed: a count, a percent of at least one character before '%', a
    // rate, and an elapsed time holding ':'. "  12 45% x" fails on the count of fields.
    if (fields.size() < 4 || fields[1].size() < 2 || fields[1].back() != '%' ||
        fields[3].find(':') == std::string::npos)
        return false;
    std::uint64_t bytes = 0;
    // Separators are skipped, so "30,000,000" gives 30000000. Any other character rejects the line
    // before progress is changed.
    for (char c : fields[0]) {
        if (c >= '0' && c <= '9')
            bytes = bytes * 10 + static_cast<std::uint64_t>(c - '0');
        else if (c != ',' && c != '.' && c != '\'')
            return false;
    }
    progress.known = true;
    progress.bytes = bytes;
    progress.percent = fields[1];
    progress.rate = fields[2];
    // Fields after the fourth, such as xfr# and to-chk, are not kept.
    progress.elapsed = fields[3];
    return true;
}

std::string progress_line(transfer_progress& progress, std::uint64_t files)
{
    if (!progress.known)
        return {};
    // The file count comes from the caller, not from the record.
    std::string text = "  " + with_thousands(files) + (files == 1 ? " file, " : " files, ") +
                       with_thousands(progress.bytes) + " bytes (" + progress.percent + "), " +
                       progress.rate + ", " + progress.elapsed;
    std::size_t width = text.size();
    // Blanks cover the tail of a longer line shown before. A 44-character line after a
    // 51-character one gets seven blanks.
    if (width < progress.shown_width)
        text += std::string(progress.shown_width - width, ' ');
    // The width is stored without the padding, because the blanks leave nothing to clear the next
    // time.
    progress.shown_width = width;
    return "\r" + text;
}

std::string progress_cleared(transfer_progress& progress)
{
    // With no line shown there is nothing to blank, so a second call in a row gives empty text.
    if (progress.shown_width == 0)
        return {};
    // The final "\r" puts the cursor back at the start, so the next line written overwrites the
    // blanks.
    std::string text = "\r" + std::string(progress.shown_width, ' ') + "\r";
    progress.shown_width = 0;
    return text;
}
