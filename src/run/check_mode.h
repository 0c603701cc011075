// quorvel --check: every problem of the configuration that a run would meet, found
// without starting a command or backing anything up.
#pragma once

#include <string>
#include <vector>

// Prints each problem as "config.txt:<line>: [<section>] <key>: <what is wrong>" in the
// file's order, then the count of directories a run would back up and of problems, and
// ends the process: 0 when there is no problem, 4 when there is one, 1 (with the words)
// when the start-up checks that apply fail or an operand is given. It looks at the
// names of the file's sections and keys, each directory as a run plans it (the same
// plan, so the two never disagree), the passwords, bin/rsync, the pre-run and post-run
// commands, and lists each distinct server destination once.
[[noreturn]] void run_check_mode(const std::vector<std::string>& operands);
