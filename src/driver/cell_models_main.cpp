// Writes the built-in gate library, which -T uses without -d, beside the
// programs: its GENLIB text (kelvix_cells.genlib) and a Verilog model of
// each of its cells (kelvix_cells.v), for the simulators and synthesis
// tools that read the netlists of -T. A build step runs it, so the files
// are made from the library the programs hold.
// Usage: kx_cell_models DIRECTORY
#include <cstdio>
#include <string>

#include "logic/cell_models.h"
#include "logic/gate_library.h"

namespace {

bool write_text(const std::string& path, const std::string& text)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "cannot open \"%s\" for output\n", path.c_str());
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    std::string where;
    const std::string models = verilog_cell_models(internal_gate_library, &where);
    if (models.empty()) {
        std::fprintf(stderr, "the built-in gate library does not read: %s\n", where.c_str());
        return 2;
    }
    const std::string header =
        "// Verilog models of the cells of kelvix's built-in gate library, which\n"
        "// -T maps onto without -d (its GENLIB text is kelvix_cells.genlib). Each\n"
        "// module computes its cell's function; a latch holds its output in a\n"
        "// register, fed back into its function.\n";
    const bool ok = write_text(dir + "/kelvix_cells.genlib", internal_gate_library) &&
                    write_text(dir + "/kelvix_cells.v", header + models);
    return ok ? 0 : 2;
}
