// The answers of the starts that run nothing.
#include "run/answers.h"

#include "platform/standard_error.h"
#include "platform/standard_output.h"
#include "product.h"
#include "release.h"

// Every option word the parser knows must appear in this text, as well as in the README and the
// manual page, because the answers test checks all three.
std::string usage_text()
{
    return "Usage: quorvel [--silent] [--shutdown] [--strict]\n"
           "       quorvel --check\n"
           "       quorvel --list [<label> [<path>]]\n"
           "       quorvel --restore <label> [<path> ...] [--to <folder>] [--as-of <time>]\n"
           "                         [--dry-run]\n"
           "       quorvel --verify [<label> ...]\n"
           "       quorvel --help | --version\n"
           "\n"
           "Backs up the directories configured in config/<user>/config.txt below the\n"
           "current directory to an rsync daemon, showing the run in a small window.\n"
           "\n"
           "  --silent         run unattended: no dialog, no wait for a key\n"
           "  --shutdown       after the run, count down two minutes and power off\n"
           "  --strict         end with exit code 4 when any directory failed\n"
           "  --check          report every problem of the configuration; back up nothing\n"
           "  --list           show what the server holds: each directory's mirror and dated\n"
           "                   copies, or with a label and a path the versions of that file\n"
           "  --restore        bring a directory, or the paths named in it, back from the\n"
           "                   server into its own path or --to a folder; --as-of a time\n"
           "                   (YYYY-MM-DD or YYYY-MM-DD_hhmmss, UTC) as it was then;\n"
           "                   --dry-run shows what would happen. Nothing local is deleted:\n"
           "                   a replaced file is kept as <name>.before-restore-<time>\n"
           "  --verify         compare each directory (or those named) with the server's\n"
           "                   copy by contents; ends with 4 when any differs\n"
           "  --help, -h, /?   show this help\n"
           "  --version        show the version\n"
           "\n"
           "Options may be written with \"/\" for \"--\" (/silent) and in any letter case.\n"
           "Other arguments are ignored.\n";
}

// Built from release_version, not product_version; the test expects the name, a space, three
// dot-separated numbers and a line break.
std::string version_line()
{
    return std::string(product_name) + " " + release_version + "\n";
}

// Only help and version count as success; any other mode that reaches here is wrong usage. For
// example, "--dry-run" without a restore gives "quorvel: unknown option --dry-run", a blank line
// and the usage, on standard error with the fatal code.
mode_answer answer_for(const start_request& request)
{
    switch (request.chosen) {
    case mode::help:
        return {usage_text(), answer_stream::standard_output, exit_code::normal};
    case mode::version:
        return {version_line(), answer_stream::standard_output, exit_code::normal};
    default:
        return {"quorvel: " + request.mistake + "\n\n" + usage_text(), answer_stream::standard_error,
                exit_code::fatal};
    }
}

int give_answer(const mode_answer& answer)
{
    // This comes first so that either write reaches the console the program was started from.
    use_parent_console();
    // On this stream the result of the write is not consulted, and the answer's own code is
    // returned.
    if (answer.stream == answer_stream::standard_error) {
        write_standard_error(answer.text);
        return exit_status(answer.code);
    }
    // An answer that never arrived is no success: a script reading it must not go on.
    if (!write_standard_output(answer.text)) {
        write_standard_error("quorvel: cannot write to standard output\n");
        // fatal is the status 1 that the header promises when standard output refused the answer.
        return exit_status(exit_code::fatal);
    }
    return exit_status(answer.code);
}
