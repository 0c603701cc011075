// The rsync.exe of the Windows tests: Debian has no Windows rsync, so this program hands
// its arguments and RSYNC_PASSWORD to the Linux rsync through the test harness, which
// listens on the loopback port named by QUORVEL_RSYNC_BRIDGE_PORT, and ends with rsync's
// exit code. The arguments are split from the command line by the Windows rules, as a
// Cygwin rsync splits them, and "/cygdrive/<letter>/..." becomes the Linux path that
// Wine's drive of that letter stands for ("/..." for Z:, the Linux root). Closing the connection, as happens when this process is killed, makes
// the harness stop that rsync.
//
// Request: "QRB1", then a count and that many texts, each as a 4-byte length and its
// bytes: the command line as received, RSYNC_PASSWORD, then the arguments. Answer: rsync's
// exit code as 4 bytes, then what rsync wrote to its output and to its error output, each
// as a text; the bridge writes them to its own. All numbers little-endian.
#include <winsock2.h>
#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bridge_protocol.h"

namespace {

// Exit code when the bridge itself fails: no rsync code, so a test sees it.
constexpr int bridge_failed = 199;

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

// The Linux path of a "/cygdrive/<letter>/..." path, through Wine's own drive mapping (a
// drive letter the test maps to a folder as well as Z:, the Linux root).
std::string linux_path_of_drive_path(const std::string& cygdrive_path)
{
    using unix_name_of = char*(CDECL*)(const wchar_t*);
    static auto to_unix = reinterpret_cast<unix_name_of>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name"));
    // "/cygdrive/y/rest" is "Y:\rest".
    std::string utf8 = cygdrive_path.substr(10, 1) + ":\\" + cygdrive_path.substr(12);
    for (char& c : utf8)
        if (c == '/')
            c = '\\';
    std::wstring windows_path(utf8.size() + 1, L'\0');
    int units = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, windows_path.data(),
                                    static_cast<int>(windows_path.size()));
    char* unix_path = to_unix != nullptr && units > 0 ? to_unix(windows_path.c_str()) : nullptr;
    if (unix_path == nullptr)
        return cygdrive_path;
    std::string path = unix_path;
    HeapFree(GetProcessHeap(), 0, unix_path);
    if (cygdrive_path.back() == '/' && (path.empty() || path.back() != '/'))
        path.push_back('/');
    return path;
}

std::string linux_path_of(std::string argument)
{
    // Inside an option such as --log-file=/cygdrive/z/... as well as on its own.
    const std::string prefix = "/cygdrive/";
    std::size_t at = argument.find(prefix);
    if (at == std::string::npos || (at != 0 && argument[at - 1] != '=') ||
        argument.size() < at + prefix.size() + 2 || argument[at + prefix.size() + 1] != '/')
        return argument;
    // Z: is the Linux root, whether or not the file exists yet (rsync's log).
    if (argument[at + prefix.size()] == 'z')
        return argument.substr(0, at) + "/" + argument.substr(at + prefix.size() + 2);
    return argument.substr(0, at) + linux_path_of_drive_path(argument.substr(at));
}

bool send_all(SOCKET s, const std::string& data)
{
    std::size_t sent = 0;
    while (sent < data.size()) {
        int n = send(s, data.data() + sent, static_cast<int>(data.size() - sent), 0);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool receive_all(SOCKET s, char* buffer, std::size_t size)
{
    std::size_t got = 0;
    while (got < size) {
        int n = recv(s, buffer + got, static_cast<int>(size - got), 0);
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

bool receive_number(SOCKET s, std::uint32_t& n)
{
    unsigned char bytes[4];
    if (!receive_all(s, reinterpret_cast<char*>(bytes), 4))
        return false;
    n = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    return true;
}

bool receive_text(SOCKET s, std::string& text)
{
    std::uint32_t size = 0;
    if (!receive_number(s, size))
        return false;
    text.assign(size, '\0');
    return size == 0 || receive_all(s, text.data(), size);
}

// Writes the bytes as they are (rsync's own UTF-8) to a standard handle; nothing when
// there is none.
void write_to(DWORD which, const std::string& text)
{
    HANDLE target = GetStdHandle(which);
    if (target == nullptr || target == INVALID_HANDLE_VALUE)
        return;
    std::size_t written = 0;
    while (written < text.size()) {
        DWORD n = 0;
        if (!WriteFile(target, text.data() + written, static_cast<DWORD>(text.size() - written), &n,
                       nullptr) ||
            n == 0)
            return;
        written += n;
    }
}

}  // namespace

int main()
{
    const char* port = std::getenv("QUORVEL_RSYNC_BRIDGE_PORT");
    if (port == nullptr)
        return bridge_failed;

    const wchar_t* command_line = GetCommandLineW();
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(command_line, &count);
    if (arguments == nullptr)
        return bridge_failed;
    wchar_t password[4096] = {};
    GetEnvironmentVariableW(L"RSYNC_PASSWORD", password, 4096);

    std::string request = "QRB1";
    put_number(request, static_cast<std::uint32_t>(2 + (count > 0 ? count - 1 : 0)));
    put_text(request, utf8(command_line));
    put_text(request, utf8(password));
    for (int i = 1; i < count; ++i)
        put_text(request, linux_path_of(utf8(arguments[i])));
    LocalFree(arguments);

    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0)
        return bridge_failed;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(std::atoi(port)));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (s == INVALID_SOCKET ||
        connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        !send_all(s, request))
        return bridge_failed;

    std::uint32_t code = 0;
    std::string output, errors;
    if (!receive_number(s, code) || !receive_text(s, output) || !receive_text(s, errors))
        return bridge_failed;
    write_to(STD_OUTPUT_HANDLE, output);
    write_to(STD_ERROR_HANDLE, errors);
    closesocket(s);
    WSACleanup();
    return static_cast<int>(code);
}
