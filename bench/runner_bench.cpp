// Times 200 children that end at once, started through the command runner and through
// a plain shell loop, and prints both totals and their ratio (target: at most 1.5).
#include <allegro.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "exec/runner.h"
#include "platform/app_log.h"

namespace {

constexpr int children = 200;
constexpr int rounds = 5;

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main()
{
    set_uformat(U_UTF8);
    install_allegro(SYSTEM_NONE, &errno, atexit);

    // As in a run: the current directory is searched first, and every start is logged.
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("quorvel-runner-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);
    if (!open_app_log((dir / "quorvel.log").string(), false)) {
        std::fprintf(stderr, "cannot open the log in %s\n", dir.c_str());
        return 1;
    }

    std::atomic<bool> abort_flag{false};
    const std::string shell_loop =
        "bash -c 'for i in $(seq " + std::to_string(children) + "); do /bin/true; done'";

    // The best of several rounds of each, so that a busy moment of the machine does not
    // decide the figure.
    double runner_best = 1e9;
    double shell_best = 1e9;
    int failures = 0;
    for (int round = 0; round < rounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < children; ++i)
            if (run_command_line("true", abort_flag) != exited_with(0))
                ++failures;
        runner_best = std::min(runner_best, seconds_since(start));

        start = std::chrono::steady_clock::now();
        if (std::system(shell_loop.c_str()) != 0)
            ++failures;
        shell_best = std::min(shell_best, seconds_since(start));
    }

    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);

    double ratio = runner_best / shell_best;
    std::printf("%d children, best of %d rounds\n", children, rounds);
    std::printf("runner:     %8.1f ms (%6.0f us per child)\n", runner_best * 1e3,
                runner_best * 1e6 / children);
    std::printf("shell loop: %8.1f ms (%6.0f us per child)\n", shell_best * 1e3,
                shell_best * 1e6 / children);
    std::printf("ratio:      %8.2f (target <= 1.5: %s)\n", ratio, ratio <= 1.5 ? "met" : "missed");
    if (failures != 0)
        std::printf("%d starts failed\n", failures);
    return failures == 0 ? 0 : 1;
}
