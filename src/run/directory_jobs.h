// The directory jobs: one rsync run per configured directory section.
#pragma once

// Walks the sections dir0 to dir1023 in order. A section with a path and a label
// becomes a job (see plan_directory): its box is added to the column below line_y
// (which scrolls once it is full), rsync runs unless the plan refuses the directory or
// its host did not answer an earlier directory (server_trouble.h), the outcome is
// counted in the_run and logged as "Errorcode: %d" (with "Reason: %s" after it when rsync
// said why it failed), and line_y stays below the newest box. A daemon at its connection
// limit is tried again after growing pauses. Returns before the next section once
// abort_requested is set.
void run_directory_jobs();
