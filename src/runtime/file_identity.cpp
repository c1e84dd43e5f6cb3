#include "runtime/file_identity.h"

#include <sys/stat.h>

namespace {

bool same_inode(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The directory part of a name ("." for none) and its last component.
void split_name(const std::string& name, std::string* directory, std::string* entry)
{
    const size_t slash = name.find_last_of('/');
    if (slash == std::string::npos) {
        *directory = ".";
        *entry = name;
        return;
    }
    *directory = slash == 0 ? "/" : name.substr(0, slash);
    *entry = name.substr(slash + 1);
}

}  // namespace

bool same_file(const std::string& a, const std::string& b)
{
    struct stat sa {};
    struct stat sb {};
    const bool a_exists = stat(a.c_str(), &sa) == 0;
    const bool b_exists = stat(b.c_str(), &sb) == 0;
    if (a_exists && b_exists)
        return same_inode(sa, sb);
    if (a_exists || b_exists)
        return false;
    std::string dir_a, entry_a, dir_b, entry_b;
    split_name(a, &dir_a, &entry_a);
    split_name(b, &dir_b, &entry_b);
    if (entry_a.empty() || entry_a == "." || entry_a == ".." || entry_a != entry_b)
        return false;
    return stat(dir_a.c_str(), &sa) == 0 && stat(dir_b.c_str(), &sb) == 0 && same_inode(sa, sb);
}
