// Starting a child program on POSIX systems, one way for the command runner, the
// power-off request and the desktop dialog: vfork and exec, never a shell, and one rule
// for finding a program on the search path. Every child is ended by the system when this
// process ends, however it ends. Only the *_posix.cpp files use it.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct posix_child_request {
    std::string file;                    // the program's path (find_on_search_path for a bare name)
    std::vector<std::string> arguments;  // the argument vector, argument 0 included
    std::vector<std::string> environment_changes;  // "NAME=value" entries over ours
    int input_fd = -1;                   // becomes standard input; -1: /dev/null
    int output_fd = -1;                  // becomes standard output; -1: see output_to_null
    bool output_to_null = true;          // else standard output stays ours
    int error_fd = -1;                   // becomes error output; -1: error output stays ours
    bool close_other_descriptors = false;  // descriptors from 3 up are closed in the child
    std::optional<std::string> directory;  // working directory; none: ours
    bool own_process_group = false;      // leads its own group, with fresh signal state
};

// The child's process id (a pid_t), or -1 when it could not be started (its program
// could not be executed, its directory entered or its streams opened). The child gets
// SIGKILL the moment this process ends, so it never outlives the run that started it;
// what it starts in turn is not covered (an abort kills the child's process group).
int start_posix_child(const posix_child_request& request);

// Waits until the child has ended, through interrupted waits; its status as waitpid
// reports it, or nothing when the wait failed.
std::optional<int> wait_for_posix_child(int pid);

// The program a bare name stands for: the first entry of PATH holding a regular file of
// that name that this process may execute, as entry + "/" + name. PATH unset means the
// system's default search path (as the shell takes it). Only absolute entries count: an
// empty entry (the current directory, by an old convention) and a relative one would
// take a program from whatever directory the run stands in (its home), not from where
// the system keeps programs, and run it with the run's rights. Nothing when no entry
// holds one.
std::optional<std::string> find_on_search_path(const std::string& name);
