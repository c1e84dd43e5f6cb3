#pragma once
// A real reader for the Verilog files the synthesis tests write: Icarus
// Verilog's compiler (`iverilog -o /dev/null`), when it is installed. A
// mapped netlist instantiates the cells of its gate library, so each cell
// gets an empty module with the library's pin names, made from the library.
// Without iverilog the checks do nothing; VerilogReader.IsInstalled says so
// (and fails where KX_REQUIRE_IVERILOG is set, as in CI).
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <set>
#include <string>

#include "logic/gate_library.h"
#include "logic/logic_expr.h"
#include "runtime/exit_status.h"
#include "run_program.h"

inline bool iverilog_installed()
{
    static const bool installed = system("command -v iverilog >/dev/null 2>&1") == 0;
    return installed;
}

// One empty module per usable cell of the library: its output pin, then
// its input pins (a latch's feedback pin is the output).
inline std::string cell_modules(const GateLibrary& library)
{
    std::string text;
    std::set<std::string> names;
    for (const GateId id : library.gates(true, UINT_MAX)) {
        const std::string& gate = library.name(id);
        if (!names.insert(gate).second)
            continue;
        const std::string out = verilog_identifier(library.output_pin_name(id));
        std::string ports = out;
        std::string inputs;
        for (unsigned k = 0; k < library.input_count(id); ++k) {
            const std::string pin = verilog_identifier(library.input_pin_name(id, k));
            ports += ", " + pin;
            inputs += (inputs.empty() ? "" : ", ") + pin;
        }
        text +=
            "module " + verilog_identifier(gate) + " (" + ports + ");\n    output " + out + ";\n";
        if (!inputs.empty())
            text += "    input " + inputs + ";\n";
        text += "endmodule\n";
    }
    return text;
}

// The cells of the GENLIB file (empty: the built-in library).
inline std::string cell_modules(const std::string& genlib)
{
    const uint32_t status = g_exit_status;
    const GateLibrary library = load_gate_library(genlib.empty() ? nullptr : genlib.c_str());
    g_exit_status = status;
    return cell_modules(library);
}

// iverilog takes the file; for a mapped netlist `cells` holds the modules
// of its library's cells.
inline void expect_verilog_compiles(const std::string& path, const std::string& cells = "")
{
    if (!iverilog_installed())
        return;
    std::string command = "iverilog -o /dev/null " + shell_quote(path);
    if (!cells.empty()) {
        write_file(path + ".cells", cells);
        command += " " + shell_quote(path + ".cells");
    }
    ProgramRun run = run_program("/bin/sh", {"-c", command + " 2>&1"});
    EXPECT_EQ(run.exit_code, 0) << path << ":\n"
                                << run.out << "\n"
                                << read_file(path) << "\n"
                                << cells;
}
