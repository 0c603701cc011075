// A small Windows child for the tests: ends with the code it is given, after an optional
// pause, and can first write down where and how it was started and write a text to its
// standard output and error output.
//   quorvel_test_child <exit code> [pause in ms] [report file or -] [text]
// The report holds the working directory, the command line as the child received it
// and the value of RSYNC_PASSWORD, one per line, in UTF-8. The text goes to standard
// output as it is and to error output after "error: ", each with a line end.
//   quorvel_test_child --grandchild <id file> <pause in ms>
// first thing starts a copy of itself that pauses as long, writes its own process id and
// the copy's into the file, and then pauses itself.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string utf8(const wchar_t* text)
{
    if (text == nullptr || *text == 0)
        return std::string();
    int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size : 0, '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    if (!out.empty())
        out.pop_back();
    return out;
}

// Starts this program again with the given arguments; its process id, or 0.
DWORD start_copy(const std::wstring& arguments)
{
    wchar_t self[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
    std::wstring command_line = L"\"" + std::wstring(self) + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(self, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &started))
        return 0;
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return started.dwProcessId;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--grandchild") {
        std::string pause = argv[3];
        DWORD grandchild = start_copy(L"0 " + std::wstring(pause.begin(), pause.end()));
        if (std::FILE* ids = std::fopen(argv[2], "wb")) {
            std::fprintf(ids, "%lu %lu\n", static_cast<unsigned long>(GetCurrentProcessId()),
                         static_cast<unsigned long>(grandchild));
            std::fclose(ids);
        }
        Sleep(std::strtoul(argv[3], nullptr, 0));
        return 0;
    }
    unsigned long code = argc > 1 ? std::strtoul(argv[1], nullptr, 0) : 0;
    if (argc > 4) {
        std::fprintf(stdout, "%s\n", argv[4]);
        std::fprintf(stderr, "error: %s\n", argv[4]);
        std::fflush(stdout);
        std::fflush(stderr);
    }
    if (argc > 3 && std::string(argv[3]) != "-") {
        wchar_t directory[MAX_PATH * 4] = {};
        GetCurrentDirectoryW(MAX_PATH * 4, directory);
        wchar_t password[1024] = {};
        GetEnvironmentVariableW(L"RSYNC_PASSWORD", password, 1024);
        if (std::FILE* report = std::fopen(argv[3], "wb")) {
            std::fprintf(report, "%s\n%s\n%s\n", utf8(directory).c_str(),
                         utf8(GetCommandLineW()).c_str(), utf8(password).c_str());
            std::fclose(report);
        }
    }
    if (argc > 2)
        Sleep(std::strtoul(argv[2], nullptr, 0));
    ExitProcess(static_cast<UINT>(code));
}
