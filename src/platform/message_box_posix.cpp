// Message boxes on an X desktop through a dialog program: zenity when installed, else
// xmessage. Both are started directly, never through a shell.
#include "platform/message_box.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/child_start_posix.h"

namespace {

bool is_question(unsigned style)
{
    return (style & 0x0F) == 4;  // the Yes/No button set
}

// How often an open dialog is checked for having to close, and how long a dialog asked
// to close is given before it is killed.
constexpr int close_check_ms = 100;
constexpr int close_grace_ms = 1000;

void pause_ms(int milliseconds)
{
    timespec pause {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
}

// The dialog's exit status once it has ended; asked to close, it is ended and nothing
// comes back.
std::optional<int> wait_for_dialog(pid_t pid, const std::function<bool()>& close_when)
{
    if (!close_when)
        return wait_for_posix_child(pid);
    for (;;) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return status;
        if (done < 0 && errno != EINTR)
            return std::nullopt;
        if (close_when())
            break;
        pause_ms(close_check_ms);
    }
    // As a window manager closes a window: asked first, then ended.
    kill(pid, SIGTERM);
    for (int waited = 0; waited < close_grace_ms; waited += 10) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return std::nullopt;
        pause_ms(10);
    }
    kill(pid, SIGKILL);
    wait_for_posix_child(pid);
    return std::nullopt;
}

// Runs the program with its arguments, optionally feeding text on its standard input;
// the child's exit status, or -1 when it could not run or was closed early. The child
// gets this process's environment with the changes ("NAME=value") applied.
int run_dialog(const std::string& program, const std::vector<std::string>& args,
               const std::string* input, const std::function<bool()>& close_when,
               const std::vector<std::string>& environment_changes = {})
{
    int pipe_fds[2] = {-1, -1};
    if (input != nullptr && pipe2(pipe_fds, O_CLOEXEC) != 0)
        return -1;
    posix_child_request request;
    request.file = program;
    request.arguments.push_back(program);
    request.arguments.insert(request.arguments.end(), args.begin(), args.end());
    request.environment_changes = environment_changes;
    request.input_fd = pipe_fds[0];
    pid_t pid = start_posix_child(request);
    if (input != nullptr) {
        close(pipe_fds[0]);
        if (pid >= 0) {
            std::size_t written = 0;
            while (written < input->size()) {
                ssize_t n = write(pipe_fds[1], input->data() + written, input->size() - written);
                if (n <= 0)
                    break;
                written += static_cast<std::size_t>(n);
            }
        }
        close(pipe_fds[1]);
    }
    if (pid < 0)
        return -1;
    std::optional<int> waited = wait_for_dialog(pid, close_when);
    if (!waited)
        return -1;
    int status = *waited;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int show_message_box(const std::string& text, const std::string& caption, unsigned style,
                     const std::function<bool()>& close_when)
{
    const char* display = getenv("DISPLAY");
    if (display == nullptr || *display == '\0' || (close_when && close_when()))
        return box_answer_none;
    bool question = is_question(style);

    if (std::optional<std::string> zenity = find_on_search_path("zenity")) {
        std::string kind = question ? "--question" : (style & 0xF0) == 0x10 ? "--error" : "--info";
        int status = run_dialog(*zenity, {kind, "--no-markup", "--title=" + caption, "--text=" + text},
                                nullptr, close_when);
        if (status < 0)
            return box_answer_none;
        if (question)
            return status == 0 ? box_answer_yes : box_answer_no;
        return box_answer_ok;
    }
    if (std::optional<std::string> xmessage = find_on_search_path("xmessage")) {
        // The text goes in on standard input so that no part of it can be read as an option.
        // Return presses the default button, Yes as in every other dialog of a question.
        // Its international mode reads the text in the locale's encoding: a UTF-8 one,
        // whatever the user's is, since every text of the program is UTF-8.
        std::string buttons = question ? "Yes:6,No:7" : "OK:1";
        int status = run_dialog(*xmessage,
                                {"-title", caption, "-xrm", "*international: true", "-center",
                                 "-buttons", buttons, "-default", question ? "Yes" : "OK", "-file",
                                 "-"},
                                &text, close_when, {"LC_ALL=C.UTF-8"});
        if (status < 0 && close_when && close_when())
            return box_answer_none;
        if (status == box_answer_yes || status == box_answer_no || status == box_answer_ok)
            return question && status == box_answer_ok ? box_answer_no : status;
        return question ? box_answer_no : box_answer_none;
    }
    return box_answer_none;
}
