// Removing, after a good backup, the dated copies of a directory that are older than it
// keeps them: listed and removed through the daemon by rsync itself.
#pragma once

#include "run/directory_plan.h"

// Lists the dated folders of the planned directory's label on the server and removes
// those that its keepdays value no longer keeps (nothing when it keeps them for ever).
// Each folder rsync reports removed is logged ("Removed dated copy: <label>/<stamp>");
// a listing or removal that fails is logged with rsync's words and written to standard
// error as a warning. Returns how many folders were removed. Call it only after the
// directory's backup succeeded.
int remove_old_dated_copies(const directory_entry& entry, const directory_plan& plan);
