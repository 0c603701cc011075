// Fuzz target: loading a configuration file and looking values up, through the program's
// configuration interface (whichever reader stands behind it).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "run/config.h"

namespace {

std::string config_file;

// A section and key whose first occurrence opens every file: whatever follows, the
// lookup finds this value.
const std::string known_entry = "[quorvelfuzz]\nknown = the known value\n";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    set_up_library();
    config_file = scratch_directory() + "/config.txt";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    // Section and key names are the program's own and never hold a zero byte.
    const std::string section = as_c_string(input.ConsumeRandomLengthString(48));
    const std::string key = as_c_string(input.ConsumeRandomLengthString(48));
    const std::string fallback = as_c_string(input.ConsumeRandomLengthString(16));
    const std::string text = input.ConsumeRemainingBytesAsString();

    write_file(config_file, known_entry + text);
    load_configuration(config_file);

    require(config_value("QuorvelFuzz", "KNOWN", "fallback") == "the known value",
            "the first occurrence of a key counts, whatever follows, in any letter case");

    const std::string value = config_value(section, key, fallback);
    require(fallback.empty() || !value.empty(), "a missing or empty value gives the fallback");
    require(config_value(swap_ascii_case(section), swap_ascii_case(key), fallback) == value,
            "the letter case of names does not matter");
    return 0;
}
