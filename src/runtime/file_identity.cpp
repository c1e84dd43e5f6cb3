/*
 * Decides whether two names mean the same file by comparing device and inode, which sees through
 * links and different spellings. Names that do not exist yet are compared by directory and last
 * component instead.
 */
#include "runtime/file_identity.h"

#include <sys/stat.h>

namespace {

bool same_inode(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The directory part of a name and its last component: the directory of
// "a" is ".", that of "/a" is "/".
struct NameParts {
    std::string directory;
    std::string entry;
};

NameParts split_name(const std::string& name)
{
    const size_t slash = name.find_last_of('/');
    if (slash == std::string::npos)
        return {std::string(1, '.'), name};
    // "/a" gives "/" and "a", "out/a" gives "out" and "a", and "out/" gives an empty entry.
    return {slash == 0 ? std::string(1, '/') : name.substr(0, slash), name.substr(slash + 1)};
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
    // One exists and the other does not, so they cannot be the same file.
    if (a_exists || b_exists)
        return false;
    const NameParts pa = split_name(a);
    const NameParts pb = split_name(b);
    // An empty entry, "." or ".." names a directory rather than a new entry in one.
    if (pa.entry.empty() || pa.entry == "." || pa.entry == ".." || pa.entry != pb.entry)
        return false;
    return stat(pa.directory.c_str(), &sa) == 0 && stat(pb.directory.c_str(), &sb) == 0 &&
           same_inode(sa, sb);
}
