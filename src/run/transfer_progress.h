// The progress line a restore keeps below its lines on a terminal while rsync works, read
// from rsync's own progress records (--info=progress2): how many bytes have moved, how
// far through the transfer that is, at what rate and for how long.
#pragma once

#include <cstdint>
#include <string>

struct transfer_progress {
    bool known = false;          // a record has been read
    std::uint64_t bytes = 0;     // moved so far
    std::string percent;         // "45%"
    std::string rate;            // "9.77MB/s"
    std::string elapsed;         // "0:00:12"
    std::size_t shown_width = 0; // characters of the line on the terminal now; 0: none
};

// Takes the line when it is one of rsync's progress records ("  30,000,000  99%
// 9.77MB/s    0:00:02 (xfr#1, to-chk=5/7)"); false for every other line.
bool take_progress_record(transfer_progress& progress, const std::string& line);

// The text that puts the progress line in place of the one shown: "\r" and the line,
// blanks over what is left of a longer one. Empty until a record is known.
std::string progress_line(transfer_progress& progress, std::uint64_t files);

// The text that blanks the progress line shown (if any) and returns to its start, so
// that the next line is written in its place.
std::string progress_cleared(transfer_progress& progress);
