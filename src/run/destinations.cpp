// Safe labels and the destination folder of a job.
#include "run/destinations.h"

#include "platform/text.h"

namespace {

bool control_character(char c)
{
    auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

// The daemon matches a remote path's component holding one of these against the folder's
// entries: a label "d*cs" would mirror into (and delete from) an existing "docs".
bool daemon_wildcard(char c)
{
    return c == '*' || c == '?' || c == '[';
}

}  // namespace

bool label_is_safe(const std::string& label)
{
    if (label.empty() || label == "." || label == ".." || label.size() > max_label_bytes)
        return false;
    for (char c : label)
        if (c == '/' || c == '\\' || control_character(c) || daemon_wildcard(c))
            return false;
    return true;
}

std::string destination_key(const rsync_job_settings& job)
{
    std::string folder;
    for (char c : module_folder(job.share, job.hostpath) + "/actual/")
        if (c != '/' || folder.empty() || folder.back() != '/')
            folder += c;
    return ascii_lowercase(job.host) + "::" + folder + ascii_lowercase(job.label);
}
