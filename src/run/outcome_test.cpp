// Tests of the outcome table, the outcome words and looks, and the numbers the log shows.
#include "run/outcome.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The same colour values outcome.cpp gives its three looks; look_of's results are compared against
// these.
constexpr box_look success{{128, 255, 128}, {230, 255, 230}};
constexpr box_look error{{255, 128, 128}, {255, 230, 230}};
constexpr box_look warning{{255, 255, 128}, {255, 255, 230}};

}  // namespace

// Every listed row: find_outcome finds it with the given message and severity, outcome_text shows
// that message, and errorcode gives the rsync code or the refusal number.
TEST(OutcomeTable, NamedCodes)
{
    struct row {
        outcome result;
        int code;
        const char* message;
        outcome_severity severity;
    };
    constexpr auto success_severity = outcome_severity::success;
    constexpr auto error_severity = outcome_severity::error;
    constexpr auto partial_severity = outcome_severity::partial;
    // Messages are compared byte for byte, the doubled blanks of code 4 included.
    const row rows[] = {
        {rsync_exited(0), 0, "Success", success_severity},
        {rsync_exited(1), 1, "Syntax or usage error", error_severity},
        {rsync_exited(2), 2, "Protocol incompatibility", error_severity},
        {rsync_exited(3), 3, "Errors selecting input/output files, dirs", error_severity},
        {rsync_exited(4), 4, "Requested  action  not supported", error_severity},
        {rsync_exited(5), 5, "Error starting client-server protocol", error_severity},
        {rsync_exited(6), 6, "Daemon unable to append to log-file", error_severity},
        {rsync_exited(10), 10, "Error in socket I/O", error_severity},
        {rsync_exited(11), 11, "Error in file I/O", error_severity},
        {rsync_exited(12), 12, "Error in rsync protocol data stream", error_severity},
        {rsync_exited(13), 13, "Errors with program diagnostics", error_severity},
        {rsync_exited(14), 14, "Error in IPC code", error_severity},
        {rsync_exited(20), 20, "Received SIGUSR1 or SIGINT", error_severity},
        {rsync_exited(21), 21, "Some error returned by waitpid()", error_severity},
        {rsync_exited(22), 22, "Error allocating core memory buffers", error_severity},
        {rsync_exited(23), 23, "Partial transfer due to error", partial_severity},
        {rsync_exited(24), 24, "Partial transfer due to vanished source files", partial_severity},
        {rsync_exited(25), 25, "The --max-delete limit stopped deletions", error_severity},
        {rsync_exited(30), 30, "Timeout in data send/receive", error_severity},
        {rsync_exited(35), 35, "Timeout waiting for daemon connection", error_severity},
        {refused(refusal::bad_directory), 500, "Bad directory", error_severity},
        {refused(refusal::host_missing), 501, "Host entry is missing from config file!", error_severity},
        {refused(refusal::share_missing), 502, "Share entry is missing from config file!", error_severity},
        {refused(refusal::bad_label), 503, "Bad label", error_severity},
        {refused(refusal::label_used_twice), 504, "Label used twice", error_severity},
        {refused(refusal::unfinished_restore), 507, "Restore unfinished", error_severity},
        {refused(refusal::server_silent), 508, "Server did not answer earlier in this run", error_severity},
        {refused(refusal::bad_keepdays), 509, "Bad keepdays value", error_severity},
    };
    for (const row& r : rows) {
        const outcome_entry* entry = find_outcome(r.result);
        // ASSERT_NE ends the test on a missing entry, before entry is dereferenced.
        ASSERT_NE(entry, nullptr) << r.code;
        EXPECT_STREQ(entry->message, r.message) << r.code;
        EXPECT_EQ(entry->severity, r.severity) << r.code;
        EXPECT_EQ(outcome_text(r.result), r.message) << r.code;
        EXPECT_EQ(errorcode(r.result), r.code);
    }
}

// Codes the table does not name must give nullptr, which outcome_text turns into the Errorcode
// fallback.
TEST(OutcomeTable, UnnamedCodes)
{
    // Gaps between rsync's listed codes, -1, and numbers beyond them have no row; neither do the
    // refusal kind's 499 and 510, just outside 500 to 509.
    for (int code : {-1, 7, 8, 9, 15, 19, 26, 29, 31, 34, 36, 99, 499, 510, 1000})
        EXPECT_EQ(find_outcome(rsync_exited(code)), nullptr) << code;
    for (int code : {499, 510, 1000})
        EXPECT_EQ(find_outcome({outcome_kind::refused, code}), nullptr) << code;
}

TEST(OutcomeText, RunnerResultsAndUnknownCodes)
{
    // Only the three runner ends with rows and signals get words; run_no_program (-4), Windows
    // statuses read as signed numbers, and unlisted exit codes fall back to "Errorcode <n>".
    const std::pair<run_result, const char*> rows[] = {
        {run_failed_to_start, "Could not start rsync"},
        {run_exit_unreadable, "Exit code unreadable"},
        {run_aborted, "Stopped"},
        {killed_by_signal(1), "Killed by signal 1"},
        {killed_by_signal(9), "Killed by signal 9"},
        {killed_by_signal(15), "Killed by signal 15"},
        {killed_by_signal(64), "Killed by signal 64"},
        {run_no_program, "Errorcode -4"},
        // A Windows exit status of 0x80000000 or above.
        {exited_with(0xFFFFFF80u), "Errorcode -128"},
        {exited_with(0xFFFFFF3Fu), "Errorcode -193"},
        {exited_with(0xC0000005u), "Errorcode -1073741819"},
        {exited_with(7), "Errorcode 7"},
        {exited_with(99), "Errorcode 99"},
        {exited_with(1000), "Errorcode 1000"},
    };
    for (auto [result, text] : rows)
        EXPECT_EQ(outcome_text(outcome_of_run(result)), text) << result_number(result);
}

TEST(OutcomeOfRun, WindowsStatusesAreNeitherSignalsNorTheRunnersOwnResults)
{
    // Read as signed, these statuses are the numbers a signal or the runner's own results
    // have in the log; they are neither, on every system.
    for (std::uint32_t status = 0xFFFFFF40u; status <= 0xFFFFFF7Fu; ++status) {
        // The range 0xFFFFFF40 to 0xFFFFFF7F reads as -192 to -129, exactly -(128 + N) for signals
        // 1 to 64, yet each stays a windows_status and an error.
        const outcome result = outcome_of_run(exited_with(status));
        // The status read as a signed 32-bit value, which errorcode must reproduce.
        const int number = static_cast<std::int32_t>(status);
        EXPECT_EQ(result.kind, outcome_kind::windows_status) << std::hex << status;
        EXPECT_EQ(outcome_text(result), "Errorcode " + std::to_string(number)) << std::hex << status;
        EXPECT_EQ(errorcode(result), number) << std::hex << status;
        EXPECT_EQ(look_of(result), error) << std::hex << status;
        EXPECT_FALSE(succeeded(result));
    }
    // 0xFFFFFFFF down to 0xFFFFFFFC read as -1 to -4, the runner's numbers, and 0x80000000 is the
    // first Windows status; all stay windows_status.
    for (std::uint32_t status : {0xFFFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFFDu, 0xFFFFFFFCu, 0x80000000u}) {
        const outcome result = outcome_of_run(exited_with(status));
        EXPECT_EQ(result.kind, outcome_kind::windows_status) << std::hex << status;
        EXPECT_EQ(outcome_text(result), "Errorcode " + std::to_string(errorcode(result)));
    }
    // The signal itself keeps its words and its number.
    EXPECT_EQ(outcome_of_run(killed_by_signal(9)), (outcome{outcome_kind::signal, 9}));
    // -137 is -(128 + 9), the same number exited_with(0xFFFFFF77) gets in the next test.
    EXPECT_EQ(errorcode(outcome_of_run(killed_by_signal(9))), -137);
}

TEST(OutcomeOfRun, LoggedNumberIsTheRunnersNumber)
{
    // One result of each kind at the borders: 0x7FFFFFFF is the highest status taken as an rsync
    // code, 0x80000000 the lowest Windows status, and 0xFFFFFF77 reads as -137 like signal 9.
    const run_result results[] = {
        exited_with(0),         exited_with(23),          exited_with(255),
        exited_with(0x7FFFFFFFu), exited_with(0x80000000u), exited_with(0xFFFFFF77u),
        exited_with(0xFFFFFFFFu), killed_by_signal(1),    killed_by_signal(64),
        run_failed_to_start,    run_exit_unreadable,      run_aborted,
    };
    // Whatever the kind, the logged number round-trips: errorcode of the outcome equals
    // result_number of the run.
    for (const run_result& result : results)
        EXPECT_EQ(errorcode(outcome_of_run(result)), result_number(result));
    // Exit 24 maps to the vanished-files code, which is not a success.
    EXPECT_EQ(outcome_of_run(exited_with(24)), rsync_exited(RERR_VANISHED));
    EXPECT_TRUE(succeeded(outcome_of_run(exited_with(0))));
    EXPECT_FALSE(succeeded(outcome_of_run(exited_with(24))));
}

// rsync codes with an error row are errors, while 23, 24 and codes with no row (7, 99, 1000) are
// warnings; 0xFFFFFFF9 is a Windows status and so an error.
TEST(BoxLook, ChosenByOutcome)
{
    // An rsync that never finished is an error, never "running".
    const std::pair<outcome, box_look> rows[] = {
        {outcome_of_run(run_failed_to_start), error},
        {outcome_of_run(run_aborted), error},
        {outcome_of_run(killed_by_signal(9)), error},
        {outcome_of_run(exited_with(0xFFFFFFF9u)), error},
        {rsync_exited(0), success},
        {rsync_exited(1), error},
        {rsync_exited(4), error},
        {rsync_exited(25), error},
        {rsync_exited(35), error},
        {refused(refusal::bad_directory), error},
        {refused(refusal::host_missing), error},
        {refused(refusal::share_missing), error},
        {refused(refusal::bad_label), error},
        {refused(refusal::label_used_twice), error},
        {rsync_exited(23), warning},
        {rsync_exited(24), warning},
        {rsync_exited(7), warning},
        {rsync_exited(99), warning},
        {rsync_exited(1000), warning},
    };
    // Failure messages carry the outcome text to tell rows apart.
    for (auto [result, look] : rows)
        EXPECT_EQ(look_of(result), look) << outcome_text(result);
}
