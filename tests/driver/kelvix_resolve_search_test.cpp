// Both minimum-cost searches of kelvix -R -f (the core-guided one and the
// bit-by-bit descent, --resolve-descent) find the same step costs on the
// same STGs: the input's first step, and the first step on a fresh
// unfolding of every snapshot of the core-guided run. Among equal optima
// both take the same one, with either solver: the same transformation and
// cost in every step and the same written STG. The written STG is judged
// by unfolding it again: free of CSC conflicts, with the input's deadlock
// verdict.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "run_program.h"

namespace resolve_search_tests {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// The costs of the printed steps, in order.
std::vector<unsigned long long> step_costs(const std::string& out)
{
    std::vector<unsigned long long> costs;
    const std::regex line(R"(\nSOLUTION 0:\n[^\n]*\ncost: (\d+) = )");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator();
         ++it)
        costs.push_back(std::stoull((*it)[1]));
    return costs;
}

// Each printed step: its transformation and cost line.
std::vector<std::string> steps(const std::string& out)
{
    std::vector<std::string> found;
    const std::regex block(R"(\nSOLUTION 0:\n([^\n]*\ncost: [^\n]*))");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), block);
         it != std::sregex_iterator(); ++it)
        found.push_back((*it)[1]);
    return found;
}

ProgramRun resolve(const std::string& dir, const std::string& prefix, bool descent,
                   const Args& extra = {})
{
    fs::create_directories(dir);
    Args args = {"-R", "-f"};
    if (descent)
        args.push_back("--resolve-descent");
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(prefix);
    return run_in_dir(dir, KX_KELVIX_PATH, args);
}

// A prefix of the input in the directory: .g files are unfolded.
std::string prefix_of(const std::string& dir, const std::string& input, const std::string& name)
{
    if (input.size() < 2 || input.substr(input.size() - 2) != ".g")
        return input;
    const std::string out = dir + "/" + name + ".mci";
    ProgramRun unfold = run_in_dir(dir, KX_UNFOLD_PATH, {"--legacy-ok", input, out});
    // Warnings (a dead signal) make the status 1.
    EXPECT_LE(unfold.exit_code, 1) << input << unfold.err;
    EXPECT_TRUE(fs::exists(out)) << input << unfold.err;
    return out;
}

std::string deadlock_verdict(const std::string& dir, const std::string& prefix)
{
    return verdict_line(run_in_dir(dir, KX_KELVIX_PATH, {"-D", prefix}).out);
}

void compare_searches(const std::string& file, const Args& flags)
{
    ScratchDir dir("kx_search");
    const std::string input = prefix_of(dir.path, data_file(file), "input");
    ProgramRun core = resolve(dir.path + "/core", input, false, [&] {
        Args a = flags;
        a.push_back("-v3");
        return a;
    }());
    ProgramRun descent = resolve(dir.path + "/descent", input, true, flags);
    const std::vector<unsigned long long> core_costs = step_costs(core.out);
    const std::vector<unsigned long long> descent_costs = step_costs(descent.out);
    ASSERT_EQ(core_costs.empty(), descent_costs.empty()) << file;
    if (!core_costs.empty()) {
        EXPECT_EQ(core_costs[0], descent_costs[0]) << file;
    }
    // Both resolve, or neither does.
    EXPECT_EQ(contains(core.out, "all conflicts resolved"),
              contains(descent.out, "all conflicts resolved"))
        << file;
    // The same choice in every step with either search and either solver.
    const std::string written = read_file(dir.path + "/core/kelvix.g");
    const struct {
        const char* solver;
        bool descent;
    } others[] = {{"-$1", true}, {"-$0", false}, {"-$0", true}};
    for (const auto& o : others) {
        const std::string sub =
            dir.path + "/solver" + std::string(1, o.solver[2]) + (o.descent ? "_descent" : "_core");
        Args a = flags;
        a.push_back(o.solver);
        ProgramRun other = resolve(sub, input, o.descent, a);
        EXPECT_EQ(steps(other.out), steps(core.out)) << file << " " << sub;
        EXPECT_EQ(other.exit_code, core.exit_code) << file << " " << sub;
        EXPECT_EQ(read_file(sub + "/kelvix.g"), written) << file << " " << sub;
    }
    // Every snapshot, unfolded afresh: the same first step cost.
    for (size_t i = 1; i <= core_costs.size(); ++i) {
        const std::string snapshot = dir.path + "/core/kelvix" + std::to_string(i) + ".g";
        if (!fs::exists(snapshot))
            break;
        const std::string p = prefix_of(dir.path, snapshot, "snapshot" + std::to_string(i));
        const std::string sub = dir.path + "/step" + std::to_string(i);
        const std::vector<unsigned long long> a =
            step_costs(resolve(sub + "c", p, false, flags).out);
        const std::vector<unsigned long long> b =
            step_costs(resolve(sub + "d", p, true, flags).out);
        ASSERT_EQ(a.empty(), b.empty()) << file << " snapshot " << i;
        if (!a.empty()) {
            EXPECT_EQ(a[0], b[0]) << file << " snapshot " << i;
        }
    }
    // The written result: free of CSC conflicts, with the input's deadlock
    // verdict.
    const std::string result = dir.path + "/core/kelvix.g";
    if (!fs::exists(result))
        return;
    const std::string fresh = prefix_of(dir.path, result, "result");
    EXPECT_TRUE(contains(run_in_dir(dir.path, KX_KELVIX_PATH, {"-C", fresh}).out,
                         "there are no CSC conflicts"))
        << file;
    EXPECT_EQ(deadlock_verdict(dir.path, fresh), deadlock_verdict(dir.path, input)) << file;
}

TEST(KelvixResolveSearch, BothSearchesCostTheSameOnTheFixtures)
{
    for (const char* file : {"resolve/two_outputs.pnml", "resolve/cr.pnml", "resolve/dead_output.g",
                             "resolve/fetch_chain1.mci"})
        for (const Args& flags : {Args{}, Args{"-r"}})
            compare_searches(file, flags);
}

TEST(KelvixResolveSearchSlow, BothSearchesCostTheSameOnTheFetchChains)
{
    for (const char* file :
         {"resolve/fetch_chain2.mci", "resolve/fetch_chain3.mci", "resolve/fetch_chain4.mci"})
        for (const Args& flags : {Args{}, Args{"-r"}})
            compare_searches(file, flags);
}

}  // namespace resolve_search_tests
