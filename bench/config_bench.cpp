// Times loading the largest configuration (1024 directory sections, 1024 commands in each
// of [prerun] and [postrun]) and making every lookup a run makes, through the program's
// reader and through the library's reader side by side, and prints the speed-up
// (target: at least 50).
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "run/config.h"

namespace {

constexpr int largest_index = 1024;

std::string config_path;

void write_largest_configuration(const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    out << "[default]\nhost = backup.example\nshare = homes\nhostpath = /quorvel\n"
           "login = ann\npassword = secret\n";
    for (int i = 0; i < largest_index; ++i) {
        std::string n = std::to_string(i);
        out << "[dir" << n << "]\npath = %documents%/Projects/" << n << "\nlabel = label" << n
            << "\nhost = host" << n << ".example\nshare = share" << n << "\nhostpath = /path/" << n
            << "\nlogin = user" << n << "\npassword = password" << n << "\nbackup = true\n";
    }
    for (const char* section : {"prerun", "postrun"}) {
        out << "[" << section << "]\n";
        for (int i = 0; i < largest_index; ++i)
            out << "cmd" << i << " = cmd.exe /c echo " << section << " " << i << "\n";
    }
}

// Every lookup of a run, in a run's order: [default], the pre-run commands, seven keys
// and backup of each directory section, the post-run commands. Returns the bytes found,
// so that no lookup can be optimised away.
template <typename Lookup>
std::size_t run_lookups(Lookup lookup)
{
    std::size_t bytes = 0;
    std::string host = lookup("default", "host", "");
    std::string share = lookup("default", "share", "");
    std::string hostpath = lookup("default", "hostpath", "");
    std::string login = lookup("default", "login", "");
    std::string password = lookup("default", "password", builtin_fallback_password);
    for (int i = 0; i < largest_index; ++i)
        bytes += lookup("prerun", "cmd" + std::to_string(i), "").size();
    for (int i = 0; i < largest_index; ++i) {
        std::string section = "dir" + std::to_string(i);
        bytes += lookup(section, "path", "").size();
        bytes += lookup(section, "label", "").size();
        bytes += lookup(section, "host", host).size();
        bytes += lookup(section, "share", share).size();
        bytes += lookup(section, "hostpath", hostpath).size();
        bytes += lookup(section, "login", login).size();
        bytes += lookup(section, "password", password).size();
        bytes += lookup(section, "backup", "").size();
    }
    for (int i = 0; i < largest_index; ++i)
        bytes += lookup("postrun", "cmd" + std::to_string(i), "").size();
    return bytes;
}

// The lookup as the program made it through the library's reader.
std::string library_value(const std::string& section, const std::string& key,
                          const std::string& fallback)
{
    const char* value = get_config_string(section.c_str(), key.c_str(), nullptr);
    if (value == nullptr || *value == '\0')
        return fallback;
    return value;
}

void library_reader(benchmark::State& state)
{
    for (auto _ : state) {
        set_config_file(config_path.c_str());
        benchmark::DoNotOptimize(run_lookups(library_value));
    }
}
BENCHMARK(library_reader)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void program_reader(benchmark::State& state)
{
    for (auto _ : state) {
        load_configuration(config_path);
        benchmark::DoNotOptimize(run_lookups(config_value));
    }
}
BENCHMARK(program_reader)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Prints the usual table and keeps each benchmark's time per iteration for the ratio.
struct keeping_reporter : benchmark::ConsoleReporter {
    std::map<std::string, double> milliseconds;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            milliseconds[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    set_uformat(U_UTF8);
    install_allegro(SYSTEM_NONE, &errno, atexit);

    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("quorvel-config-bench-" + std::to_string(std::random_device()()) + ".txt");
    config_path = path.string();
    write_largest_configuration(config_path);
    auto file_bytes = static_cast<unsigned long>(std::filesystem::file_size(path));

    benchmark::Initialize(&argc, argv);
    keeping_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::filesystem::remove(path);

    auto library = reporter.milliseconds.find("library_reader");
    auto program = reporter.milliseconds.find("program_reader");
    if (library != reporter.milliseconds.end() && program != reporter.milliseconds.end()) {
        std::printf("Largest configuration (%lu bytes), load and every lookup of a run:\n"
                    "  library's reader %.1f ms, program's reader %.2f ms, speed-up %.0fx "
                    "(target: at least 50x)\n",
                    file_bytes, library->second, program->second,
                    library->second / program->second);
    }
    return 0;
}
