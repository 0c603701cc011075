// The end of the process: a guard that ends it at a fixed time, whatever else still runs.
#pragma once

// From now on, the process ends with the status no later than the given number of
// milliseconds, even when a library's shut-down or an exit handler never returns (a
// window thread waiting for a lock, a driver that hangs). Returns at once; an orderly end
// before the time simply happens first.
void end_process_at_the_latest(int status, int milliseconds);
