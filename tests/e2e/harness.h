// Shared fixtures of the end-to-end tests: temporary home directories laid out as the
// program expects, a virtual X display, and running the real binary.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A fresh directory below the system's temporary directory, removed with everything in
// it when the object goes away.
struct temp_dir {
    std::string path;
    temp_dir();
    ~temp_dir();
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;
};

// The name of the user these tests run as, from the password database.
std::string current_user();

// Lays out a home directory: bin/rsync (a link to the system's rsync), config/<user>/
// with config.txt holding config_text. Each part can be left out to test its absence.
struct home_layout {
    bool with_rsync = true;
    bool with_config_dir = true;
    bool with_user_dir = true;
    std::optional<std::string> config_text = std::string();
};
void lay_out_home(const std::string& home, const home_layout& layout);

// An Xvfb server on a free display number, at the given depth; stopped when the
// object goes away.
struct virtual_display {
    explicit virtual_display(int depth = 24, int width = 1024, int height = 768);
    ~virtual_display();
    virtual_display(const virtual_display&) = delete;
    virtual_display& operator=(const virtual_display&) = delete;
    std::string name;  // such as ":57"
    int pid = -1;
};

// One virtual display (depth 24) for all the tests of a test process.
virtual_display& shared_display();

struct run_result {
    int exit_code = -1;       // the process exit code, or 128 + signal
    std::string error_output; // everything written to standard error
    bool timed_out = false;
};

// What the program's standard error is connected to.
enum class error_stream {
    captured,     // a pipe read into run_result::error_output
    closed,       // no descriptor 2 at all
    reader_gone,  // a pipe whose reading end was closed before the start
    never_read,   // a pipe held open that nobody reads (run_quorvel only)
};

// What the program's standard output is connected to.
enum class output_stream {
    file,         // run_options::output_file, or the null device
    closed,       // no descriptor 1 at all
    reader_gone,  // a pipe whose reading end was closed before the start
};

// Options for one run of the program.
struct run_options {
    std::vector<std::string> arguments;
    std::string display;                        // DISPLAY; empty: unset
    std::map<std::string, std::string> env;     // set or replaced
    std::vector<std::string> unset_env;         // removed
    std::string path_prefix;                    // put first on PATH (stand-in programs)
    int timeout_seconds = 120;
    std::string binary;                         // program to run; empty: the built quorvel
    error_stream standard_error = error_stream::captured;
    std::string output_file;                    // standard output goes here; empty: nowhere
    output_stream standard_output = output_stream::file;
};

// Runs the built program with the home directory as its working directory and waits
// for it; a run past the time-out is killed and reported as timed out.
run_result run_quorvel(const std::string& home, const run_options& options);

// Starts the program without waiting; returns its process id. wait_quorvel collects it,
// reading standard error from stderr_fd unless that is -1 (nothing to read).
int start_quorvel(const std::string& home, const run_options& options, int* stderr_fd);
run_result wait_quorvel(int pid, int stderr_fd, int timeout_seconds);

std::string read_text_file(const std::string& path);

// The lines of a text, without their line ends (a final line end starts no line).
std::vector<std::string> lines_of(const std::string& text);
// True when one of the text's lines is the line.
bool has_line(const std::string& text, const std::string& line);
// The lines of a text that keep says to keep, each with its line end, in order.
std::string lines_kept(const std::string& text, const std::function<bool(const std::string& line)>& keep);
void write_text_file(const std::string& path, const std::string& text);
bool path_exists(const std::string& path);

// The messages of the application log, without their timestamps; banner lines are
// kept as they stand.
std::vector<std::string> log_messages(const std::string& home);

// True when every line of the application log is the banner or a stamped line.
bool log_lines_well_formed(const std::string& home);

// The null-terminated pointer array that exec-style calls take; points into texts, which
// must outlive it.
std::vector<char*> pointers_of(std::vector<std::string>& texts);

// Writes an executable script.
void write_script(const std::string& path, const std::string& text);

// A started program that is killed if the test stops before collecting it.
struct started_program {
    int pid = -1;
    int stderr_fd = -1;
    bool collected = false;
    started_program(const std::string& home, const run_options& options);
    ~started_program();
    started_program(const started_program&) = delete;
    started_program& operator=(const started_program&) = delete;
    run_result finish();
};

// What /proc shows of one process.
struct process_view {
    int parent = 0;
    char state = '?';          // 'Z' for a zombie
    std::string command_line;  // the arguments, separated by blanks
};

// Every process of the system, by process id.
std::map<int, process_view> processes();

// The processes, zombies left out, whose command line holds the text.
std::vector<int> live_processes_mentioning(const std::string& text);
