#pragma once
// What the decomposition tests share: options, fixtures, a scratch working
// directory and a BDD-level evaluation of gates.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <variant>

#include "formats/pnml_input.h"
#include "resolve/resolve_options.h"
#include "runtime/exit_status.h"
#include "runtime/temp_files.h"
#include "written_stgs.h"

inline Options decomposition_options(bool latches)
{
    Options o = resolve_options();
    o.use_latches = latches ? 1 : 0;
    o.max_gate_inputs = 2147483647;
    o.decompose_down_to_trivial = false;
    return o;
}

inline LoadedInputPtr load_fixture(const std::string& name)
{
    return read_pnml_for_stg_modes(std::string(KX_TEST_DATA_DIR) + "/" + name);
}

// Tests run as parallel processes: each writes its own copy.
inline std::string write_genlib(const std::string& name, const std::string& text)
{
    const std::string path = testing::TempDir() + std::to_string(getpid()) + "_" + name;
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs(text.c_str(), f);
    std::fclose(f);
    g_temp_files.push_back(path);  // removed when the tests end
    return path;
}

// The test runs in a fresh directory, which is removed afterwards.
struct ScratchWorkingDir {
    std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::path dir;
    ScratchWorkingDir()
    {
        std::string pattern = testing::TempDir() + "deco_XXXXXX";
        if (mkdtemp(pattern.data()))
            dir = pattern;
        std::filesystem::current_path(dir);
    }
    ~ScratchWorkingDir()
    {
        std::filesystem::current_path(saved);
        expect_written_stgs_readable(dir);
        std::filesystem::remove_all(dir);
    }
    bool has(const char* file) const { return std::filesystem::exists(dir / file); }
};

// The GENLIB lines of the small libraries of the tests.
inline const char* const kBasicGates =
    "GATE zero 1 O=CONST0;\nGATE one 1 O=CONST1;\n"
    "GATE bf 0 O=A;\nPIN * NONINV 1 999 1 .2 1 .2\n"
    "GATE inv 1 O=!A;\nPIN * INV 1 999 1 .2 1 .2\n";
