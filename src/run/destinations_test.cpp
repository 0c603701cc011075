/*
 * Checks which labels label_is_safe accepts, and that destination_key gives equal text for jobs
 * naming one server folder and different text otherwise.
 */
#include "run/destinations.h"

#include <gtest/gtest.h>

TEST(Labels, OnlyLabelsNamingOneFolderOfTheirOwnAreSafe)
{
    // The edges: 254 bytes pass and 255 fail (max_label_bytes); 127 lone 0xC3 bytes plus "x" pass
    // because only single bytes are checked, never UTF-8; the 5-byte row hides a NUL, a control
    // character; "[" is a wildcard but "(", "{" and "]" are not.
    const std::pair<std::string, bool> rows[] = {
        {"docs", true},
        {"my docs", true},
        {"say \"hi\"", true},
        {"100% done", true},
        {"Bob's", true},
        {"f\xC3\xB6to \xE2\x82\xAC", true},
        {"...", true},
        {".hidden", true},
        {"a.", true},
        {std::string(254, 'x'), true},
        {std::string(255, 'x'), false},
        {std::string(127, '\xC3') + "x", true},
        {".", false},
        {"..", false},
        {"a/b", false},
        {"/", false},
        {"../up", false},
        {"a\\b", false},
        {"\\", false},
        {"tab\there", false},
        {"bell\x07", false},
        {"del\x7F", false},
        {"line\nbreak", false},
        {std::string("nul\0x", 5), false},
        {"", false},
        {"d*cs", false},
        {"doc?", false},
        {"Photos [2024]", false},
        {"Photos (2024) {a}]", true},
    };
    // The message cuts each label to 40 bytes and adds its size, so the 254-byte rows stay
    // readable.
    for (auto& [label, safe] : rows)
        EXPECT_EQ(label_is_safe(label), safe) << label.substr(0, 40) << " (" << label.size() << " bytes)";
}

TEST(Destinations, SameFolderGivesTheSameKey)
{
    // Login differs with each label, so equal keys also show that login plays no part in the key.
    auto job = [](std::string host, std::string share, std::string hostpath, std::string label) {
        rsync_job_settings j;
        j.host = host;
        j.share = share;
        j.hostpath = hostpath;
        j.label = label;
        j.login = "ignored-" + label;
        return j;
    };
    // The reference folder; each job below writes host, share, hostpath or label another way.
    const rsync_job_settings base = job("nas", "bk", "/ann", "stuff");
    const std::string key = destination_key(base);
    // The same folder written another way.
    for (auto& same : {job("NAS", "bk", "/ann", "stuff"), job("nas", "bk", "/ann", "STUFF"),
                       job("nas", "bk", "/ann", "Stuff"), job("nas", "bk/", "ann", "stuff"),
                       job("nas", "bk//", "/ann/", "stuff"), job("nas", "bk", "ann", "stuff")}) {
        EXPECT_EQ(destination_key(same), key) << same.host << "::" << same.share << same.hostpath
                                              << " " << same.label;
    }
    // Another folder: other host, module, hostpath or label; letter case of anything but
    // ASCII letters in host and label counts.
    for (auto& other : {job("nas2", "bk", "/ann", "stuff"), job("nas", "BK", "/ann", "stuff"),
                        job("nas", "bk", "/Ann", "stuff"), job("nas", "bk", "", "stuff"),
                        job("nas", "bk", "/ann", "stuff2"), job("nas", "bk", "/ann", "st uff"),
                        job("nas", "bka", "nn", "stuff")}) {
        // Share and hostpath keep their case, and "bka" + "nn" must not meet "bk" + "/ann": plain
        // joining without a separator would make them equal.
        EXPECT_NE(destination_key(other), key) << other.host << "::" << other.share << other.hostpath
                                               << " " << other.label;
    }
    // Non-ASCII letters are not folded, so labels differing only in their first two-byte character
    // give different keys.
    EXPECT_NE(destination_key(job("nas", "bk", "", "\xC3\x96l")),
              destination_key(job("nas", "bk", "", "\xC3\xB6l")));
    // Here only the final ASCII letter differs in case, and it is folded, so the keys match.
    EXPECT_EQ(destination_key(job("nas", "bk", "", "\xC3\xB6L")),
              destination_key(job("nas", "bk", "", "\xC3\xB6l")));
}
