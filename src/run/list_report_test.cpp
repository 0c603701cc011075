/*
 * Checks the text of directories_report and versions_report against exact expected strings: column
 * padding, singular and plural counts, unlisted servers, the marking of expiring copies, and names
 * that would otherwise break a line.
 */
#include "run/list_report.h"

#include <gtest/gtest.h>

TEST(ListReport, DirectoriesWithTheirMirrorsAndDatedCopiesNewestFirst)
{
    // Fields in declaration order: label, location, listed, mirror, copies; keep_days and expiring
    // stay at their defaults here.
    std::vector<listed_directory> directories = {
        {"docs", "ann@srv::bk/ann/actual/docs/", true, true, {"2026-12-13_074911", "2026-12-12_074911"}},
        {"Caf\xC3\xA9", "ann@srv::bk/ann/actual/Caf\xC3\xA9/", true, false, {}},
        {"one", "srv::m/actual/one/", true, true, {"2026-01-01_000000"}},
        {"far", "ann@other::bk/actual/far/", false, false, {}},
    };
    // Padding counts characters, not bytes: "Caf\xC3\xA9" is five bytes but four characters, so it
    // gets the same two spaces as "docs". "no mirror" pads to the width of "mirror present", 9 +
    // 5, then the two-space gap.
    EXPECT_EQ(directories_report(directories),
              "docs  ann@srv::bk/ann/actual/docs/  mirror present  2 dated copies\n"
              "  2026-12-13_074911\n"
              "  2026-12-12_074911\n"
              "Caf\xC3\xA9  ann@srv::bk/ann/actual/Caf\xC3\xA9/  no mirror       no dated copies\n"
              "one   srv::m/actual/one/            mirror present  1 dated copy\n"
              "  2026-01-01_000000\n"
              "far   ann@other::bk/actual/far/     not listed\n");
}

TEST(ListReport, CopiesTheNextGoodRunRemovesAreMarked)
{
    // "notes" is no dated name but is still listed, and expiring is given in another order than
    // copies; the marks follow the copies' order.
    listed_directory docs{"docs", "srv::m/actual/docs/", true, true,
                          {"notes", "2026-12-13_074911", "2026-10-01_000000", "2020-01-01_000000"}};
    docs.keep_days = 30;
    docs.expiring = {"2020-01-01_000000", "2026-10-01_000000"};
    EXPECT_EQ(directories_report({docs}),
              "docs  srv::m/actual/docs/  mirror present  4 dated copies\n"
              "  notes\n"
              "  2026-12-13_074911\n"
              "  2026-10-01_000000  removed by the next good run (keepdays = 30)\n"
              "  2020-01-01_000000  removed by the next good run (keepdays = 30)\n");
}

TEST(ListReport, VersionsWithSizesAndTimes)
{
    // Each version is where it is held, then the entry: kind, size, modification time and name.
    std::vector<file_version> versions = {
        {"current", {'-', 1234567, "2026-12-13 07:49:11", "docs/a b/r.txt"}},
        {"2026-12-13_074911", {'-', 1, "2026-12-12 07:49:01", "x"}},
        {"2026-12-11_074911", {'d', 4096, "2026-12-10 01:02:03", "x"}},
    };
    // The size column is right-aligned to "1,234,567 bytes", 15 characters, so "1 byte" gets 9
    // spaces of padding and 2 of gap, 11 in all.
    EXPECT_EQ(versions_report("docs", "a b/r.txt", "ann@srv::bk/actual/docs/a b/r.txt", versions),
              "docs: a b/r.txt  (ann@srv::bk/actual/docs/a b/r.txt)\n"
              "current            1,234,567 bytes  2026-12-13 07:49:11\n"
              "2026-12-13_074911           1 byte  2026-12-12 07:49:01\n"
              "2026-12-11_074911           folder  2026-12-10 01:02:03\n"
              "3 versions\n");
    // A name that would break the line is shown on one.
    EXPECT_EQ(versions_report("docs", "new\nline", "srv::x", {}), "docs: new\\x0Aline  (srv::x)\n0 versions\n");
}
