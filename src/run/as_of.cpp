// Choosing the copy of each file for a restore as of a time.
#include "run/as_of.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace {

// Does not check bounds: callers first confirm the text is long enough for from + count.
bool all_digits(const std::string& text, std::size_t from, std::size_t count)
{
    for (std::size_t i = from; i < from + count; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// Called only on digits that all_digits has already accepted, so stoi cannot throw; "08" reads as
// 8.
int number_at(const std::string& text, std::size_t from, std::size_t count)
{
    return std::stoi(text.substr(from, count));
}

// Gregorian leap rule: 2000 and 2024 are leap years, 1900 is not. The month must already be within
// 1 to 12.
int days_in_month(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

// Checks the date before the time part, so a short form is rejected for a bad date just as a full
// stamp is.
std::optional<std::string> as_of_stamp(const std::string& written)
{
    // YYYY-MM-DD, optionally followed by _hhmmss.
    if (written.size() != 10 && written.size() != 17)
        return std::nullopt;
    // Dashes must sit at offsets 4 and 7, so "2026-1-13" or "26-12-13" fail on the length or here.
    if (!all_digits(written, 0, 4) || written[4] != '-' || !all_digits(written, 5, 2) ||
        written[7] != '-' || !all_digits(written, 8, 2))
        return std::nullopt;
    int year = number_at(written, 0, 4);
    int month = number_at(written, 5, 2);
    int day = number_at(written, 8, 2);
    // For example, 2026-02-29 gets days_in_month(2026, 2) = 28 and is refused.
    if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month))
        return std::nullopt;
    if (written.size() == 10)
        return written + "_000000";
    // A full stamp needs "_" at offset 10 and six digits after it; "T" or a space is refused.
    if (written[10] != '_' || !all_digits(written, 11, 6))
        return std::nullopt;
    // Hours go up to 23 and minutes and seconds up to 59, so 24:00:00 and 23:60:00 are refused.
    if (number_at(written, 11, 2) > 23 || number_at(written, 13, 2) > 59 ||
        number_at(written, 15, 2) > 59)
        return std::nullopt;
    return written;
}

// A bare date such as "2026-12-13" is not a folder name: its stamp gains "_000000" and no longer
// equals it.
bool is_dated_folder_name(const std::string& name)
{
    std::optional<std::string> stamp = as_of_stamp(name);
    return stamp && *stamp == name;
}

std::vector<std::string> dated_folders_from(const std::vector<std::string>& names,
                                            const std::string& stamp)
{
    // Stamps have fixed widths with leading zeros: their text order is their time order.
    std::vector<std::string> folders;
    // A folder named exactly the stamp counts, because the comparison includes equality.
    for (const std::string& name : names)
        if (is_dated_folder_name(name) && name >= stamp)
            folders.push_back(name);
    std::sort(folders.begin(), folders.end());
    // After sorting, equal names are next to each other, so unique leaves each one once.
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    return folders;
}

// A path goes to the first source that lists it, because the taken set rejects it from every later
// folder and from the mirror.
std::vector<as_of_choice> choose_as_of_copies(
    const std::vector<std::string>& dated_folders,
    const std::map<std::string, std::vector<std::string>>& files_in_dated,
    const std::vector<std::string>& mirror_files)
{
    std::vector<as_of_choice> chosen;
    std::set<std::string> taken;
    // Repeats inside one list are dropped too; each group is sorted only after its new paths are
    // collected.
    auto take_from = [&](const std::string& folder, const std::vector<std::string>& files) {
        std::vector<std::string> group;
        for (const std::string& path : files)
            if (taken.insert(path).second)
                group.push_back(path);
        std::sort(group.begin(), group.end());
        for (std::string& path : group)
            chosen.push_back({folder, std::move(path)});
    };
    for (const std::string& folder : dated_folders) {
        auto files = files_in_dated.find(folder);
        if (files != files_in_dated.end())
            take_from(folder, files->second);
    }
    // The mirror comes last under "", so it gives only the paths that no dated folder held.
    take_from("", mirror_files);
    return chosen;
}
