// Starting a child program on POSIX systems, one way for the command runner, the
// power-off request and the desktop dialog: posix_spawn, never a shell. Only the
// *_posix.cpp files use it.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct posix_child_request {
    std::string file;                    // a path; a bare name is looked up on PATH when search_path
    bool search_path = false;
    std::vector<std::string> arguments;  // the argument vector, argument 0 included
    const std::vector<std::string>* environment = nullptr;  // "NAME=value" entries; none: ours
    int input_fd = -1;                   // becomes standard input; -1: /dev/null
    bool output_to_null = true;          // standard output to /dev/null; error output stays ours
    bool close_other_descriptors = false;  // descriptors from 3 up are closed in the child
    std::optional<std::string> directory;  // working directory; none: ours
    bool own_process_group = false;      // leads its own group, with fresh signal state
};

// The child's process id (a pid_t), or -1 when it could not be started.
int start_posix_child(const posix_child_request& request);

// Waits until the child has ended, through interrupted waits; its status as waitpid
// reports it, or nothing when the wait failed.
std::optional<int> wait_for_posix_child(int pid);
