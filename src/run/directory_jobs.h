// The directory jobs: one rsync run per configured directory section.
#pragma once

// Walks the sections dir0 to dir1023 in order. A section with a path and a label
// becomes a job: its box is painted, rsync runs (unless the directory, host or share is
// missing), the outcome is counted in the_run and logged, and line_y moves down by 25.
// Returns early when it sees abort_requested after a job or a skipped entry.
void run_directory_jobs();
