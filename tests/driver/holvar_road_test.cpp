// The designer's road with the installed programs (holvar, kelvix, dorunt
// from a `cmake --install` into a scratch prefix), the agreement of holvar's
// two output formats over the .g fixtures, and the messages that point a
// user the right way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "formats/pnml_input.h"
#include "logic/gate_library.h"
#include "driver/legacy_loaders.h"
#include "run_program.h"
#include "verilog_reader.h"
#include "verilog_simulation.h"
#include "../synth/mapped_simulation.h"

namespace fs = std::filesystem;

namespace {

// The installed programs, installed once for the whole program.
const std::string& install_prefix()
{
    static ScratchDir prefix("kx_install");
    static bool installed = [] {
        const std::string cmd = shell_quote(KX_CMAKE_COMMAND) + " --install " +
                                shell_quote(KX_BUILD_DIR) + " --prefix " +
                                shell_quote(prefix.path) + " >/dev/null 2>&1";
        return system(cmd.c_str()) == 0;
    }();
    EXPECT_TRUE(installed);
    return prefix.path;
}

std::string installed(const char* program)
{
    return install_prefix() + "/bin/" + program;
}

// Each gate line of a mapped netlist by the net it drives: the gate, then
// its nets (output first).
struct NetlistGate {
    std::string gate;
    std::vector<std::string> nets;
};

std::map<std::string, NetlistGate> netlist_drivers(const std::string& verilog)
{
    std::map<std::string, NetlistGate> drivers;
    for (const NetlistInstance& i : netlist_instances(verilog)) {
        NetlistGate g{i.cell, {}};
        for (const auto& pin : i.pins)
            g.nets.push_back(pin.second);
        if (!g.nets.empty())
            drivers[g.nets.front()] = g;
    }
    return drivers;
}

// Simulates the netlist on every reachable state of the STG: each signal's
// gate, fed by the signals' values and the wires' gates (evaluated with the
// library's own gate functions), gives the signal's implied value.
void expect_netlist_implements_stg(const GateLibrary& library, const StgNet& net,
                                   const std::string& verilog)
{
    const std::map<std::string, NetlistGate> drivers = netlist_drivers(verilog);
    for (const StgState& state : reachable_states(net)) {
        std::function<bool(const std::string&, bool*)> value = [&](const std::string& name,
                                                                   bool* own) -> bool {
            if (name == "0" || name == "1")
                return name == "1";
            if (const Signal* s = find_signal(net, name))
                return state.code[s->index] != 0;
            auto d = drivers.find(name);
            EXPECT_NE(d, drivers.end()) << name;
            if (d == drivers.end())
                return false;
            std::vector<bool> pins;
            for (size_t k = 1; k < d->second.nets.size(); ++k)
                pins.push_back(value(d->second.nets[k], nullptr));
            return library_gate_value(library, library.find(d->second.gate), pins,
                                      own ? *own : false);
        };
        for (uint32_t k = net.outputs_begin; k < net.dummies_begin; ++k) {
            const Signal* s = net.signals[k];
            auto d = drivers.find(s->name);
            ASSERT_NE(d, drivers.end()) << s->name << "\n" << verilog;
            std::vector<bool> pins;
            for (size_t j = 1; j < d->second.nets.size(); ++j)
                pins.push_back(value(d->second.nets[j], nullptr));
            const bool current = state.code[s->index] != 0;
            EXPECT_EQ(library_gate_value(library, library.find(d->second.gate), pins, current),
                      implied_value(net, state, s))
                << s->name;
        }
    }
}

void expect_clean(const ProgramRun& run, const std::string& what)
{
    EXPECT_LT(run.exit_code, 2) << what << "\n" << run.err;
    EXPECT_FALSE(contains(run.err, "Error:")) << what << "\n" << run.err;
    EXPECT_FALSE(contains(run.err, "deprecated")) << what << "\n" << run.err;
}

// -R and -T write kelvix.g and, beside it, kelvix.mci, whose write warns
// that the format is deprecated: that is the one warning of such a run.
void expect_written_stg(const ProgramRun& run, const std::string& what)
{
    EXPECT_EQ(run.exit_code, 1) << what << "\n" << run.err;
    EXPECT_FALSE(contains(run.err, "Error:")) << what << "\n" << run.err;
    EXPECT_EQ(occurrences(run.err, "Warning:"), 1u) << what << "\n" << run.err;
    EXPECT_TRUE(contains(run.err, "\nWarning: the legacy *.mci format is deprecated"))
        << what << "\n"
        << run.err;
}

// Every line of `part` is a line of `whole`.
bool lines_within(const std::string& part, const std::string& whole)
{
    std::set<std::string> lines;
    std::istringstream all(whole);
    for (std::string line; std::getline(all, line);)
        lines.insert(line);
    // A place left without its consumer by a lost arc is written under a
    // fresh p_N where the other STG keeps it implicit.
    const std::regex fresh_place("(^| )p_[0-9]+( |$)");
    std::istringstream some(part);
    for (std::string line; std::getline(some, line);)
        if (!lines.count(line) && !std::regex_search(line, fresh_place))
            return false;
    return true;
}

}  // namespace

// .g -> holvar -> kelvix -C, -R -f -> holvar kelvix.g -> -E, -T to .v, all
// with the installed programs; the netlist implements the resolved STG.
TEST(HolvarRoad, FromAControllerToANetlistWithTheInstalledPrograms)
{
    const std::string holvar = installed("holvar"), kelvix = installed("kelvix");
    for (const char* program : {"holvar", "kelvix", "dorunt"})
        ASSERT_TRUE(fs::exists(installed(program))) << program;
    ScratchDir dir("kx_road");
    fs::copy_file(data_file("synth/case_element.g"), dir.path + "/case.g");

    expect_clean(run_in_dir(dir.path, holvar, {"case.g", "case.pnml"}), "holvar case.g");
    ProgramRun csc = run_in_dir(dir.path, kelvix, {"-C", "case.pnml"});
    expect_clean(csc, "-C");
    EXPECT_TRUE(contains(csc.out, "CSC conflict has been detected")) << csc.out;

    ProgramRun resolve = run_in_dir(dir.path, kelvix, {"-R", "-f", "case.pnml"});
    expect_written_stg(resolve, "-R");
    EXPECT_TRUE(contains(resolve.out, "all conflicts resolved")) << resolve.out;

    expect_clean(run_in_dir(dir.path, holvar, {"kelvix.g", "resolved.pnml.gz"}), "holvar kelvix.g");
    ProgramRun equations = run_in_dir(dir.path, kelvix, {"-E", "resolved.pnml.gz"});
    expect_clean(equations, "-E");
    EXPECT_TRUE(contains(equations.out, "Equations derived")) << equations.out;
    // The built-in gate library.
    ProgramRun mapped = run_in_dir(dir.path, kelvix, {"-T", "resolved.pnml.gz", "case.v"});
    expect_written_stg(mapped, "-T");

    g_exit_status = 0;
    testing::internal::CaptureStderr();
    LoadedInputPtr input = read_pnml_for_stg_modes(dir.path + "/resolved.pnml.gz");
    const GateLibrary library = load_gate_library(nullptr);
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(input);
    const std::string verilog = read_file(dir.path + "/case.v");
    ASSERT_TRUE(contains(verilog, "module KELVIX_mapped_implementation")) << verilog;
    expect_netlist_implements_stg(library, std::get<StgPrefix>(*input), verilog);
    expect_verilog_compiles(dir.path + "/case.v", cell_modules(library));
    g_exit_status = 0;

    // The built-in library is installed beside the programs: its GENLIB text
    // maps the same netlist, and the netlist with the cells' Verilog models
    // simulates the STG that -T wrote with it.
    const std::string cells = installed("kelvix_cells.v");
    const std::string genlib = installed("kelvix_cells.genlib");
    ASSERT_TRUE(fs::exists(cells) && fs::exists(genlib));
    // The prefix beside it keeps the initial values of the signals.
    testing::internal::CaptureStderr();
    LoadedInputPtr decomposed = load_mci_stg_prefix(dir.path + "/kelvix.mci");
    testing::internal::GetCapturedStderr();
    g_exit_status = 0;
    ASSERT_TRUE(decomposed);
    expect_netlist_simulates_stg(dir.path + "/case.v", cells, library,
                                 std::get<StgPrefix>(*decomposed), 40);
    expect_written_stg(
        run_in_dir(dir.path, kelvix, {"-T", "-d", genlib, "resolved.pnml.gz", "named.v"}),
        "-T -d kelvix_cells.genlib");
    EXPECT_EQ(read_file(dir.path + "/named.v"), verilog);
}

// Every .g fixture unfolded to PNML and to .mci: kelvix gives the same
// results on both (-C, -D, -E and the -R -f loop with its kelvix.g; the road
// above runs -T on PNML).
TEST(HolvarFormats, PnmlAndMciGiveTheSameResults)
{
    std::vector<std::string> fixtures;
    for (const auto& entry : fs::recursive_directory_iterator(KX_TEST_DATA_DIR))
        if (entry.path().extension() == ".g")
            fixtures.push_back(entry.path().string());
    ASSERT_GE(fixtures.size(), 5u);
    const std::vector<std::vector<std::string>> modes = {{"-C"}, {"-D"}, {"-E"}, {"-R", "-f"}};
    for (const std::string& g : fixtures) {
        ScratchDir dir("kx_formats");
        ProgramRun pnml = run_in_dir(dir.path, KX_UNFOLD_PATH, {g, "p.pnml"});
        ProgramRun mci = run_in_dir(dir.path, KX_UNFOLD_PATH, {"--legacy-ok", g, "p.mci"});
        ASSERT_EQ(pnml.exit_code, mci.exit_code) << g << pnml.err << mci.err;
        if (pnml.exit_code >= 2)
            continue;
        for (const auto& mode : modes) {
            std::string results[2], stgs[2];
            int codes[2];
            for (int k = 0; k < 2; ++k) {
                const std::string sub = dir.path + (k ? "/m" : "/p");
                fs::create_directories(sub);
                std::vector<std::string> args = mode;
                args.push_back(k ? "../p.mci" : "../p.pnml");
                ProgramRun run = run_in_dir(sub, KX_KELVIX_PATH, args);
                codes[k] = run.exit_code >= 2;
                // -D reads a .mci file as a low-level net's prefix (its
                // formula differs): only the verdicts compare.
                std::string out = without_times(run.out);
                out.erase(0, out.find('\n', 1));  // the "file:" line
                results[k] = mode[0] == "-D" ? verdict_line(run.out) : out;
                stgs[k] = fs::exists(sub + "/kelvix.g") ? read_file(sub + "/kelvix.g") : "";
            }
            EXPECT_EQ(codes[0], codes[1]) << g << " " << mode[0];
            EXPECT_EQ(results[0], results[1]) << g << " " << mode[0];
            // The .mci file keeps no arcs of transitions without events: the
            // STG written from it lacks their lines, the one from PNML keeps them.
            EXPECT_TRUE(lines_within(stgs[1], stgs[0])) << g << " " << mode[0] << "\n"
                                                        << stgs[1] << "\n"
                                                        << stgs[0];
        }
    }
}

// The messages that say what to do instead, each with its exit status; the
// first line of each stays the one the programs have always printed.
TEST(HolvarMessages, ErrorsSayWhatToDoInstead)
{
    ScratchDir dir("kx_messages");
    const std::string g = data_file("fx_a.g");
    ASSERT_EQ(run_in_dir(dir.path, KX_UNFOLD_PATH, {g, "a.pnml"}).exit_code, 0);
    const std::string stg_pnml = data_file("fx_b.pnml");
    const std::string pn_prefix = data_file("deadlock/chain.pnml");
    const struct {
        const char* program;
        std::vector<std::string> args;
        int status;
        std::string err;       // the whole standard error
        std::string out = "";  // a part of the standard output
    } cases[] = {
        {KX_KELVIX_PATH,
         {"-C", g},
         2,
         "\nError: unexpected file extension: \"g\"\nkelvix reads unfolding prefixes: *.pnml or "
         "*.pnml.gz files made by holvar from an STG (holvar stg.g stg.pnml), or legacy *.mci "
         "files\n"},
        {KX_KELVIX_PATH,
         {"-D", g},
         2,
         "\nError: unexpected file extension: \"g\"\nkelvix reads unfolding prefixes: *.pnml or "
         "*.pnml.gz files made by holvar from an STG (holvar stg.g stg.pnml), or legacy *.mci "
         "and *.mp files\n"},
        {KX_KELVIX_PATH,
         {"-C", "a.pnml", "-v1"},
         2,
         "\nError: output file name -v1 looks like an option: options go before the input "
         "file\n"},
        {KX_KELVIX_PATH,
         {"-C", "-D", "a.pnml"},
         2,
         "\nError: unrecognized option: -D\nonly one mode may be given, as the first argument\n"},
        {KX_KELVIX_PATH,
         {"-C", pn_prefix},
         2,
         "\nError: unexpected net type: branching_process:low_level_net\nthe current mode takes "
         "only these net types: branching_process:STG\n"},
        {KX_KELVIX_PATH,
         {"-C", stg_pnml},
         2,
         "\nError: unexpected net type: STG\nthis is an STG, not its unfolding: make a prefix "
         "with holvar (holvar " +
             stg_pnml + " prefix.pnml)\n"},
        {KX_KELVIX_PATH, {"--version"}, 0, "", "KELVIX model checking/synthesis system, version "},
        {KX_KELVIX_PATH, {"--help"}, 0, "", "The suffix of outputfilename chooses the format"},
        {KX_DORUNT_PATH,
         {"--version"},
         0,
         "",
         "DORUNT - computes the parallel composition of STGs, version 3.02beta.\n"},
        {KX_UNFOLD_PATH, {"--version"}, 0, "", "HOLVAR - unfolds an STG"},
        {KX_UNFOLD_PATH, {"-h"}, 0, "", "\tholvar [options] inputfile outputfile [threads]"},
        {KX_UNFOLD_PATH,
         {g, "out.txt"},
         2,
         "\nError: output file name out.txt must end in .pnml, .pnml.gz or .mci\n"},
        {KX_UNFOLD_PATH,
         {g, "-v"},
         2,
         "\nError: output file name -v looks like an option: options go before the input "
         "file\n"},
        {KX_UNFOLD_PATH,
         {g},
         2,
         "\nError: input and output file names must be specified\nUsage: holvar [-h] "
         "[--version] [options] inputfile outputfile [threads]\n"},
        {KX_UNFOLD_PATH,
         {"-x", g, "o.pnml"},
         2,
         "\nError: unrecognized option: -x\nUsage: holvar [-h] [--version] [options] inputfile "
         "outputfile [threads]\n"},
        {KX_UNFOLD_PATH,
         {"a.pnml", "again.pnml"},
         2,
         "\nError: unexpected net type: branching_process:STG\nthis file is already an "
         "unfolding prefix, which kelvix reads: holvar takes an STG (a .g file, or a .pnml file "
         "of net type STG)\n"},
        {KX_DORUNT_PATH,
         {"a.pnml"},
         2,
         "\nError: unexpected net type: branching_process:STG\nthis file is already an "
         "unfolding prefix, which kelvix reads: dorunt takes an STG (a .g file, or a .pnml file "
         "of net type STG)\n"},
        // Help goes to the standard output, with status 0, in all three.
        {KX_DORUNT_PATH, {"-h"}, 0, "", "\nUsage:\n    dorunt [options] [@]file...\n"},
        {KX_KELVIX_PATH, {"-h"}, 0, "", "\n\nUsage:\n\tkelvix [-h]\nor\n\tkelvix mode"},
        // A method the mode does not take: the methods it takes.
        {KX_KELVIX_PATH,
         {"-C", "-m7", "a.pnml"},
         2,
         "\nError: option -m7 is invalid in the current mode\n-C takes -m1 (process all "
         "signals/places together) or -m2 (process each signal/place in turn)\n"},
        {KX_KELVIX_PATH,
         {"-E", "-m1", "a.pnml"},
         2,
         "\nError: option -m1 is invalid in the current mode\n-E takes no -m option; -C, -D, "
         "-N and -U do\n"},
        // A library that cannot be read: one error, before the prefix is
        // read (no size line).
        {KX_KELVIX_PATH,
         {"-T", "-d", "missing.genlib", "a.pnml"},
         2,
         "\nError: cannot open \"missing.genlib\" for input\n",
         "\nfile: a.pnml"},
        {KX_KELVIX_PATH,
         {"-T", "-d", ".", "a.pnml"},
         2,
         "\nError: cannot read \".\": Is a directory\n",
         "\nfile: a.pnml"},
        // Anything after the output file name.
        {KX_KELVIX_PATH,
         {"-C", "a.pnml", "out.txt", "-v1"},
         2,
         "\nError: unexpected argument -v1 after the output file name: options go before the "
         "input file\n"},
        {KX_KELVIX_PATH,
         {"-C", "a.pnml", "out.txt", "more"},
         2,
         "\nError: unexpected argument more after the output file name: kelvix takes one input "
         "and one output file\n"},
    };
    for (const auto& c : cases) {
        ProgramRun run = run_in_dir(dir.path, c.program, c.args);
        std::string what = c.program;
        for (const std::string& a : c.args)
            what += " " + a;
        EXPECT_EQ(run.exit_code, c.status) << what << run.err;
        EXPECT_EQ(run.err, c.err) << what;
        EXPECT_TRUE(contains(run.out, c.out)) << what << run.out;
        // No run that ends with an error got as far as its input's size.
        if (c.status == 2) {
            EXPECT_FALSE(contains(run.out, "|B|=")) << what << run.out;
        }
    }
    // Nothing was written under the refused names.
    EXPECT_FALSE(fs::exists(dir.path + "/again.pnml"));
    EXPECT_FALSE(fs::exists(dir.path + "/out.txt"));
    EXPECT_FALSE(fs::exists(dir.path + "/-v"));
    EXPECT_FALSE(fs::exists(dir.path + "/-v1"));
    // The version is one line.
    EXPECT_EQ(occurrences(run_in_dir(dir.path, KX_KELVIX_PATH, {"--version"}).out, "\n"), 1u);
}

// -x writes the XML result document kelvix.xml, as the help says.
TEST(HolvarMessages, XmlOptionWritesKelvixXml)
{
    ScratchDir dir("kx_xml");
    ASSERT_EQ(run_in_dir(dir.path, KX_UNFOLD_PATH, {data_file("fx_a.g"), "a.pnml"}).exit_code, 0);
    ProgramRun run = run_in_dir(dir.path, KX_KELVIX_PATH, {"-C", "-x", "a.pnml"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(contains(read_file(dir.path + "/kelvix.xml"), "<")) << run.out;
}
