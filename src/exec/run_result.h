// What became of one child program the runner was asked to run: how it ended, and the
// number that goes with that end.
#pragma once

#include <cstdint>

enum class run_end {
    exited,            // the child ended by itself; code is its exit status
    killed_by_signal,  // a signal ended the child; code is the signal's number
    failed_to_start,   // the program could not be started
    exit_unreadable,   // the child ended (or waiting for it failed) and its end could not be read
    aborted,           // the abort flag was set: the child was killed, or never started
    no_program,        // the command line holds no word
};

struct run_result {
    run_end end = run_end::exited;
    // The exit status (on Windows all 32 bits of it) or the signal's number; 0 for the
    // runner's own ends.
    std::uint32_t code = 0;
    bool operator==(const run_result&) const = default;
};

constexpr run_result exited_with(std::uint32_t status)
{
    return {run_end::exited, status};
}

constexpr run_result killed_by_signal(int signal)
{
    return {run_end::killed_by_signal, static_cast<std::uint32_t>(signal)};
}

// The runner's own results.
constexpr run_result run_failed_to_start{run_end::failed_to_start};
constexpr run_result run_exit_unreadable{run_end::exit_unreadable};
constexpr run_result run_aborted{run_end::aborted};
constexpr run_result run_no_program{run_end::no_program};

// Exit statuses from here up are Windows' statuses of a process that crashed or that
// the system ended (such as 0xC0000005, an access violation), not codes the program chose.
constexpr std::uint32_t first_windows_error_status = 0x80000000u;

// A child ended by signal N is numbered -(run_signal_base + N).
constexpr int run_signal_base = 128;

// The result as one number, as the log shows it ("Errorcode: %d"): the exit status read
// as a signed 32-bit value (a Windows error status comes out negative), -(128 + N) for
// signal N, and -1, -2, -3, -4 for a failed start, an unreadable end, an abort and a
// command line without a program.
constexpr int result_number(const run_result& result)
{
    switch (result.end) {
    case run_end::exited:
        return static_cast<std::int32_t>(result.code);
    case run_end::killed_by_signal:
        return -(run_signal_base + static_cast<int>(result.code));
    case run_end::failed_to_start:
        return -1;
    case run_end::exit_unreadable:
        return -2;
    case run_end::aborted:
        return -3;
    case run_end::no_program:
        return -4;
    }
    return -2;
}

// True when the child exited by itself with a status below first_windows_error_status:
// it ran to its own end, whatever its code says about the work.
constexpr bool exited_normally(const run_result& result)
{
    return result.end == run_end::exited && result.code < first_windows_error_status;
}
