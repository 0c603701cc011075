// Fuzz target: the rsync argument text, built from configured values, must split back
// into exactly the arguments it was built from.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "exec/command_line.h"
#include "fuzz_support.h"
#include "run/restore_marker.h"
#include "run/rsync_arguments.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    rsync_job_settings job;
    // Configured values and paths arrive as C strings.
    job.label = as_c_string(input.ConsumeRandomLengthString(64));
    job.host = as_c_string(input.ConsumeRandomLengthString(64));
    job.share = as_c_string(input.ConsumeRandomLengthString(64));
    job.hostpath = as_c_string(input.ConsumeRandomLengthString(64));
    job.login = as_c_string(input.ConsumeRandomLengthString(64));
    job.source = as_c_string(input.ConsumeRandomLengthString(128));
    job.log_file = as_c_string(input.ConsumeRandomLengthString(128));
    job.keep_backups = input.ConsumeBool();
    const utc_time start = consume_utc_time(input);

    std::vector<std::string> expected = split_parameters(rsync_fixed_options);
    expected.push_back("--log-file=" + job.log_file);
    if (job.keep_backups) {
        char stamp[64];
        std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d_%02d%02d%02d/", start.year, start.month,
                      start.day, start.hour, start.minute, start.second);
        expected.push_back("--backup");
        // Always absolute in the module, so never read from the destination.
        const std::string in_module =
            job.hostpath.empty() || job.hostpath[0] == '/' ? job.hostpath : "/" + job.hostpath;
        expected.push_back("--backup-dir=" + in_module + "/backup/" + job.label + "/" + stamp);
    }
    // A folder a restore is still filling is never mirrored over its server copy.
    expected.push_back(std::string("--exclude=") + restore_marker_name);
    expected.push_back(job.source);
    // Share and hostpath meet with one "/" when neither brings one.
    const bool joined = !job.share.empty() && !job.hostpath.empty() && job.share.back() != '/' &&
                        job.hostpath.front() != '/';
    expected.push_back((job.login.empty() ? "" : job.login + "@") + job.host + "::" + job.share +
                       (joined ? "/" : "") + job.hostpath + "/actual/" + job.label + "/");

    const std::string text = build_rsync_arguments(job, start);
    require(split_parameters(text) == expected,
            "rsync receives every value as exactly the argument it belongs to");
    require(text.find('\0') == std::string::npos, "the text holds no zero byte");
    return 0;
}
