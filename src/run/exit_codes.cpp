// The text of a run's end, with its detail in place.
#include "run/exit_codes.h"

#include "platform/text.h"

std::string exit_reason_text(exit_reason reason, const std::string& detail)
{
    std::string text = exit_reason_entry_of(reason).text;
    // Put in as it stands: a "%" in a path is text, never a format.
    if (std::size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, detail);
    return cut_on_character(text, max_message_bytes);
}
