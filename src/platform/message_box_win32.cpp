// Message boxes on Windows: MessageBoxW with no owner window. A box that must close
// before it is answered is ended from a timer of this thread, which the box's own
// message loop runs.
#include "platform/message_box.h"

#include <windows.h>

#include "platform/wide_text_win32.h"

namespace {

constexpr UINT close_check_ms = 100;

// The condition of the box this thread shows now, and whether it closed the box.
thread_local const std::function<bool()>* box_close_when = nullptr;
thread_local bool box_closed_early = false;

BOOL CALLBACK end_box_window(HWND window, LPARAM)
{
    wchar_t class_name[16] = {};
    // "#32770" is the class of dialog boxes, the message box among them.
    if (GetClassNameW(window, class_name, 16) > 0 && lstrcmpW(class_name, L"#32770") == 0)
        EndDialog(window, IDCANCEL);
    return TRUE;
}

void CALLBACK check_box(HWND, UINT, UINT_PTR, DWORD)
{
    if (box_close_when == nullptr || box_closed_early || !(*box_close_when)())
        return;
    box_closed_early = true;
    EnumThreadWindows(GetCurrentThreadId(), end_box_window, 0);
}

}  // namespace

int show_message_box(const std::string& text, const std::string& caption, unsigned style,
                     const std::function<bool()>& close_when)
{
    std::wstring wide_text = to_wide(text);
    std::wstring wide_caption = to_wide(caption);
    if (close_when && close_when())
        return box_answer_none;
    UINT_PTR timer = 0;
    if (close_when) {
        box_close_when = &close_when;
        box_closed_early = false;
        timer = SetTimer(nullptr, 0, close_check_ms, check_box);
    }
    int answer = MessageBoxW(nullptr, wide_text.c_str(), wide_caption.c_str(), style);
    if (timer != 0)
        KillTimer(nullptr, timer);
    box_close_when = nullptr;
    return box_closed_early ? box_answer_none : answer;
}
