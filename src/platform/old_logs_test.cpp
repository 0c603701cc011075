/*
 * Only the tail's shape is checked: a non-empty label, a dash, digits where the date's digits go,
 * and a lower-case ".log" at the very end.
 */
#include "platform/old_logs.h"

#include <gtest/gtest.h>

TEST(OldLogs, OnlyDatedLogNamesCount)
{
    // The date is never checked for validity, so 0000-00-00 passes and the label may hold dashes.
    for (const char* name : {"docs-2026-01-31.log", "My Fotos ž-2019-12-01.log", "a-b-0000-00-00.log"})
        EXPECT_TRUE(is_dated_log_name(name)) << name;
    for (const char* name : {"quorvel.log", "-2026-01-31.log", "docs-2026-01-31.log.1",
                             "docs-2026-1-31.log", "docs_2026-01-31.log", "docs-2026-01-31.LOG",
                             "docs-20x6-01-31.log", "quorvel.lock", ""})
        EXPECT_FALSE(is_dated_log_name(name)) << name;
}
