// kelvix -C on the arbitrated clients of bench/gen_families.py (par_arb):
// the verdict against the explicit states of the STG, and the witness
// replayed in the token game: both traces reach the same code, and the
// named signal is excited after one of them only.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "explicit_verdicts.h"
#include "par_arb.h"
#include "read_stg.h"
#include "run_program.h"

namespace {

// The state after the trace ("t1, t2, ..." by transition name), each
// transition enabled when it fires.
StgState replay(const StgNet& net, const std::string& trace)
{
    StgState state;
    for (const StgPlace* p : net.places)
        state.marking.push_back(p->tokens);
    for (const Signal* s : net.signals)
        state.code.push_back(s->initial_value == VALUE_1 ? 1 : 0);
    std::istringstream in(trace);
    std::string name;
    while (std::getline(in >> std::ws, name, ',')) {
        const StgTransition* fired = nullptr;
        for (const StgTransition* t : net.transitions)
            if (t->name == name)
                fired = t;
        EXPECT_NE(fired, nullptr) << name;
        if (fired == nullptr)
            return state;
        for (const StgPlace* p : fired->preset) {
            EXPECT_GT(state.marking[p->index], 0u) << name << " in " << trace;
            --state.marking[p->index];
        }
        for (const StgPlace* p : fired->postset)
            ++state.marking[p->index];
        if (!signal_is_dummy(fired->signal))
            state.code[fired->signal->index] = fired->sign == SIGN_PLUS ? 1 : 0;
    }
    return state;
}

// Unfolds member n, runs -C on it and checks the verdict against the
// explicit states (when `explicit_states`) and the witness in the token
// game; returns kelvix's output.
std::string check_member(int n, bool explicit_states)
{
    ScratchDir scratch;
    const std::string& dir = scratch.path;
    write_file(dir + "/in.g", par_arb(n));
    ProgramRun unfold = run_in_dir(dir, KX_UNFOLD_PATH, {"in.g", "in.pnml"});
    EXPECT_EQ(unfold.exit_code, 0) << unfold.err;
    ProgramRun run = run_in_dir(dir, KX_KELVIX_PATH, {"-C", "in.pnml"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    std::unique_ptr<StgNet> net = read_stg(dir + "/in.g");
    if (net == nullptr)
        return run.out;
    const bool found = contains(run.out, "\nCSC conflict has been detected\n");
    EXPECT_TRUE(found || contains(run.out, "\nthere are no CSC conflicts\n")) << run.out;
    if (explicit_states) {
        EXPECT_EQ(found, explicit_verdicts::has_csc_conflict(*net, reachable_states(*net)))
            << "par_arb " << n;
    }
    if (!found)
        return run.out;
    // SOLUTION 0, then the two traces, a line each.
    const size_t at = run.out.find("SOLUTION 0:\n");
    EXPECT_NE(at, std::string::npos) << run.out;
    std::istringstream lines(run.out.substr(at + 12));
    std::string first, second, signal;
    std::getline(lines, first);
    std::getline(lines, second);
    const size_t named = run.out.find("\nConflict for signal ");
    EXPECT_NE(named, std::string::npos) << run.out;
    signal = run.out.substr(named + 21, run.out.find('\n', named + 21) - named - 21);
    const StgState a = replay(*net, first), b = replay(*net, second);
    EXPECT_EQ(a.code, b.code) << first << " / " << second;
    const Signal* s = nullptr;
    for (const Signal* candidate : net->signals)
        if (candidate->name == signal)
            s = candidate;
    EXPECT_NE(s, nullptr) << signal;
    if (s != nullptr) {
        EXPECT_NE(signal_excited(*net, a, s), signal_excited(*net, b, s)) << signal;
    }
    return run.out;
}

TEST(KelvixParArb, VerdictAgainstExplicitStatesAndWitnessInTheTokenGame)
{
    for (int n = 1; n <= 4; ++n)
        check_member(n, true);
}

// Nine clients make a formula past the size at which the first solve skips
// MiniSat's elimination: the same verdict, and the short witness (the pulse
// of go before req+ against no event) that the search found with it.
TEST(KelvixParArbSlow, FormulaPastTheEliminationBound)
{
    const std::string out = check_member(9, false);
    EXPECT_TRUE(contains(out, "\nSOLUTION 0:\ngo+/9, done+/9, go-/9, done-/9\n\n")) << out;
    const size_t at = out.find("Original Num Var/Cl/Lit\t\t\t");
    ASSERT_NE(at, std::string::npos);
    std::istringstream counts(out.substr(at + 26));
    unsigned long variables = 0, clauses = 0, literals = 0;
    char slash = 0;
    counts >> variables >> slash >> clauses >> slash >> literals;
    EXPECT_GT(literals, 4000000ul) << out.substr(at, 80);
}

}  // namespace
