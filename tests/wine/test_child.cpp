// A small Windows child for the tests: ends with the code it is given, after an optional
// pause, and can first write down where and how it was started.
//   quorvel_test_child <exit code> [pause in ms] [report file]
// The report holds the working directory, the command line as the child received it
// and the value of RSYNC_PASSWORD, one per line, in UTF-8.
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

}  // namespace

int main(int argc, char** argv)
{
    unsigned long code = argc > 1 ? std::strtoul(argv[1], nullptr, 0) : 0;
    if (argc > 3) {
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
