// Message boxes on Windows: MessageBoxW with no owner window.
#include "platform/message_box.h"

#include <windows.h>

#include "platform/wide_text.h"

int show_message_box(const std::string& text, const std::string& caption, unsigned style)
{
    std::wstring wide_text = to_wide(text);
    std::wstring wide_caption = to_wide(caption);
    return MessageBoxW(nullptr, wide_text.c_str(), wide_caption.c_str(), style);
}
