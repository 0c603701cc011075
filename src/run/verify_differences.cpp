// The kinds of difference a comparison finds.
#include "run/verify_differences.h"

namespace {

// Where each attribute's letter stands in the nine letters after the type.
constexpr std::size_t contents_letter = 0;
constexpr std::size_t size_letter = 1;
constexpr std::size_t time_letter = 2;

struct attribute_letter {
    std::size_t position;
    const char* words;
};

// The attributes besides contents and size, in rsync's order.
constexpr attribute_letter attribute_letters[] = {
    {time_letter, "time"},  {3, "permissions"}, {4, "owner"},       {5, "group"},
    {6, "access or creation time"},   {7, "ACL"},         {8, "extended attributes"},
};

bool marked(const rsync_item& item, std::size_t position)
{
    if (position >= item.changes.size())
        return false;
    char c = item.changes[position];
    return c != '.' && c != ' ' && c != '+';
}

// The attributes the item's letters mark, as words; time left out when asked.
std::string differing_attributes(const rsync_item& item, bool with_time)
{
    std::string words;
    for (const attribute_letter& letter : attribute_letters) {
        if (!marked(item, letter.position) || (!with_time && letter.position == time_letter))
            continue;
        if (!words.empty())
            words += ", ";
        words += letter.words;
    }
    return words;
}

}  // namespace

std::optional<difference> classify_compared_item(const rsync_item& item)
{
    if (item.deleting)
        return difference{difference_kind::only_on_server, item.path, {}};
    if (item_is_new(item))
        return difference{difference_kind::missing_on_server, item.path, {}};

    if (item.update == '<' && item.type == 'f') {
        if (marked(item, size_letter) || marked(item, time_letter))
            return difference{difference_kind::changed_here, item.path, {}};
        if (marked(item, contents_letter))
            return difference{difference_kind::damaged_on_server, item.path, {}};
        return difference{difference_kind::changed_here, item.path, {}};
    }
    // A link, device or special file whose value differs, or a hard link to another file.
    if (item.update == 'c' || item.update == 'h' || item.update == '<')
        return difference{difference_kind::changed_here, item.path, {}};

    std::string attributes = differing_attributes(item, item.type != 'd');
    if (attributes.empty())
        return std::nullopt;
    return difference{difference_kind::attributes_differ, item.path, attributes};
}

const char* difference_words(difference_kind kind)
{
    // In the order of difference_kind.
    static const char* const words[] = {
        "missing on the server", "only on the server", "changed here", "damaged on the server",
        "attributes differ",
    };
    return words[static_cast<std::size_t>(kind)];
}
