// Runs a fuzz target once on every file named on the command line, and on
// every file below every directory named there, in name order, and on the
// files listed by -seed_inputs=A,B. Other arguments starting with '-'
// (libFuzzer's options) are ignored, so one command line serves both
// builds. Fails when an argument cannot be read or no input
// was found.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz_input.h"

namespace fs = std::filesystem;

namespace {

bool collect(const fs::path& path, std::vector<fs::path>& files)
{
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        std::vector<fs::path> found;
        for (fs::recursive_directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec))
                found.push_back(it->path());
        if (ec)
            return false;
        std::sort(found.begin(), found.end());
        files.insert(files.end(), found.begin(), found.end());
        return true;
    }
    if (!fs::is_regular_file(path, ec))
        return false;
    files.push_back(path);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::vector<std::string> paths;
        const std::string seeds = "-seed_inputs=";
        if (arg.rfind(seeds, 0) == 0) {
            std::string list = arg.substr(seeds.size());
            for (size_t start = 0; start <= list.size();) {
                size_t comma = std::min(list.find(',', start), list.size());
                if (comma > start)
                    paths.push_back(list.substr(start, comma - start));
                start = comma + 1;
            }
        } else if (arg[0] != '-') {
            paths.push_back(arg);
        }
        for (const std::string& path : paths) {
            if (!collect(path, files)) {
                fprintf(stderr, "fuzz replay: cannot read \"%s\"\n", path.c_str());
                return 1;
            }
        }
    }
    if (files.empty()) {
        fprintf(stderr, "fuzz replay: no inputs\n");
        return 1;
    }
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) {
            fprintf(stderr, "fuzz replay: cannot read \"%s\"\n", file.c_str());
            return 1;
        }
        fprintf(stderr, "fuzz replay: %s\n", file.c_str());
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    printf("replayed %zu inputs\n", files.size());
    return 0;
}
