// Fuzz target: the two rsync forms of a local path, the "/cygdrive/" form of a Windows
// drive path and the plain absolute form of a POSIX path.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "exec/drive_path.h"
#include "fuzz_support.h"

namespace {

// Every converted Windows path begins with this prefix, and a refused conversion leaves the output
// as exactly this prefix.
const std::string prefix = "/cygdrive/";

// Puts "/" before each part, so {"a","b"} gives "/a/b" and an empty list gives "", which lets the
// expected output and a canonical input be rebuilt from the same parts.
std::string joined(const std::vector<std::string>& parts)
{
    std::string text;
    for (const std::string& part : parts)
        text += "/" + part;
    return text;
}

void check_cygdrive(const std::string& input, bool trailing)
{
    std::string out;
    int result = to_cygdrive_path(input, trailing, out);
    // Classifies the input the way the converter must: under 3 bytes is too short, and otherwise
    // byte 1 must be ':' and byte 2 '/' or '\\', so "C:x" is refused and "c:/" converts.
    if (input.size() < 3) {
        require(result == drive_path_too_short, "fewer than 3 characters are too short");
    } else if (input[1] != ':' || (input[2] != '/' && input[2] != '\\')) {
        require(result == drive_path_refused, "only X:\\ or X:/ starts a drive path");
    } else {
        require(result == 0, "every drive path converts");
    }
    if (result != 0) {
        require(out == prefix, "a refused path leaves the bare prefix");
        return;
    }
    require(out != prefix && out.compare(0, prefix.size(), prefix) == 0,
            "a converted path is the prefix and more, never the bare prefix");
    // "C:\a" (4 bytes) becomes "/cygdrive/c/a" (13 bytes), 9 more, and a trailing separator adds
    // one; dropped empty components only shorten the result.
    require(out.size() <= input.size() + (trailing ? 10 : 9), "at most 9 (10) bytes longer");
    char drive = input[0];
    // Only ASCII capitals are lowered; any other first byte is expected unchanged after the
    // prefix.
    if (drive >= 'A' && drive <= 'Z')
        drive = static_cast<char>(drive - 'A' + 'a');
    require(out[prefix.size()] == drive, "the drive letter, lower-cased");
    // Components are split on either separator with empty ones dropped, so "C:\a//b\" gives
    // {"a","b"} and "/cygdrive/c/a/b".
    const std::vector<std::string> parts = nonempty_pieces(input.substr(3), "/\\");
    const std::string expected = prefix + drive + joined(parts) + (trailing ? "/" : "");
    require(out == expected, "the components in order, empty ones dropped");

    // The converted form of the canonical drive path is the same.
    std::string again;
    // The canonical input is the lower-case drive, ":", the "/"-joined parts and a final "/"; with
    // no parts it is "c:/", still 3 bytes and valid.
    require(to_cygdrive_path(std::string(1, drive) + ":" + joined(parts) + "/", trailing, again) == 0 &&
                again == out,
            "conversion is stable");
}

void check_posix(const std::string& input, bool trailing)
{
    std::string out;
    int result = to_posix_rsync_path(input, trailing, out);
    // Unlike the drive form, a refused POSIX path leaves the output empty.
    if (input.empty()) {
        require(result == drive_path_too_short && out.empty(), "an empty path is refused");
        return;
    }
    if (input[0] != '/') {
        require(result == drive_path_refused && out.empty(), "a relative path is refused");
        return;
    }
    require(result == 0, "every absolute path converts");
    require(!out.empty() && out[0] == '/', "the rsync form is absolute");
    require(out.find("//") == std::string::npos, "no empty component");
    // The root "/" keeps its only slash even when no trailing separator is asked for.
    require((out.back() == '/') == (trailing || out == "/"), "a final / only when asked for");
    require(out.size() <= input.size() + 1, "never longer than the input and a final /");
    // Repeated slashes collapse, so "//a///b" and "/a/b" have the same components.
    require(nonempty_pieces(out, "/") == nonempty_pieces(input, "/"),
            "the same components in the same order");
    std::string again;
    require(to_posix_rsync_path(out, trailing, again) == 0 && again == out, "conversion is stable");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An empty input has no byte to choose the trailing flag.
    if (size == 0)
        return 0;
    // The first byte chooses the trailing separator; the rest is the path.
    const bool trailing = data[0] & 1;
    const std::string path(reinterpret_cast<const char*>(data) + 1, size - 1);
    check_cygdrive(path, trailing);
    check_posix(path, trailing);
    return 0;
}
