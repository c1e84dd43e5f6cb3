#pragma once
// Whether two file names reach the same file, however they are written
// ("p.pnml", "./p.pnml", a link to it).
#include <string>

// True when both names reach one existing file (the same device and inode),
// or, for a name that does not exist yet, when both name the same entry of
// the same directory.
bool same_file(const std::string& a, const std::string& b);
