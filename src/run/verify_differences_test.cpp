/*
 * Parses itemized rsync lines and checks the kind, detail and path that classify_compared_item
 * gives for each. The rows cover new entries of every type, deletions, changes of size or time,
 * the same size and time with other contents, attribute-only changes, and lines that report
 * nothing.
 */
#include "run/verify_differences.h"

#include <gtest/gtest.h>

TEST(VerifyDifferences, EachItemOfAComparisonIsItsKindOfDifference)
{
    struct row {
        std::string line;
        std::optional<difference_kind> kind;
        std::string detail;
    };
    using k = difference_kind;
    // A marked time beside a marked checksum still means changed here ("<fc.t"); only the checksum
    // letter alone means damaged. A folder whose time alone differs gives nothing, but a file's
    // time alone is an attribute difference. Blanks count as unmarked letters.
    const row rows[] = {
        {"<f+++++++++ 4 new", k::missing_on_server, ""},
        {"cd+++++++++ 4096 newdir/", k::missing_on_server, ""},
        {"cL+++++++++ 3 newlink", k::missing_on_server, ""},
        {"*deleting   0 deleted", k::only_on_server, ""},
        {"*deleting   0 gone/", k::only_on_server, ""},
        {"<fcs....... 24 changed", k::changed_here, ""},
        {"<f.s....... 24 grown", k::changed_here, ""},
        {"<fc.t...... 16 edited", k::changed_here, ""},
        {"<f..t...... 16 touched", k::changed_here, ""},
        {"<fc........ 16 damaged", k::damaged_on_server, ""},
        {"cLc.t...... 3 relinked", k::changed_here, ""},
        {".f..t...... 13 timeonly", k::attributes_differ, "time"},
        {".f...p..... 13 attr", k::attributes_differ, "permissions"},
        {".f...pog... 13 owned", k::attributes_differ, "permissions, owner, group"},
        {".f.......ax 13 extra", k::attributes_differ, "ACL, extended attributes"},
        {".d...p..... 4096 dir/", k::attributes_differ, "permissions"},
        {".d..t...... 4096 ./", std::nullopt, ""},
        {".d..t...... 4096 sub/", std::nullopt, ""},
        {".f          13 same", std::nullopt, ""},
        {".f......... 13 same", std::nullopt, ""},
    };
    for (const row& r : rows) {
        std::optional<rsync_item> item = parse_rsync_item(r.line);
        ASSERT_TRUE(item) << r.line;
        std::optional<difference> found = classify_compared_item(*item);
        // A row with no kind must also give no difference, so both must agree before the details
        // are compared.
        ASSERT_EQ(found.has_value(), r.kind.has_value()) << r.line;
        if (!found)
            continue;
        EXPECT_EQ(found->kind, *r.kind) << r.line;
        EXPECT_EQ(found->detail, r.detail) << r.line;
        // The path is the one parsed from the line.
        EXPECT_EQ(found->path, item->path) << r.line;
    }
    // The words are looked up by the enum's position, so this checks that table's order.
    EXPECT_STREQ(difference_words(k::damaged_on_server), "damaged on the server");
}
