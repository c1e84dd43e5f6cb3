// Every alternative derived for every output and internal signal, simulated
// on each reachable state of the STG, gives the signal's implied value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>
#include <utility>
#include <variant>

#include "check/check_options.h"
#include "formats/mci_stg.h"
#include "formats/pnml_input.h"
#include "logic/cube_text.h"
#include "logic/logic_expr.h"
#include "runtime/exit_status.h"
#include "synth/reachable_codes.h"
#include "synth/synthesis_task.h"
#include "stg_states.h"

namespace {

Options synthesis_options()
{
    Options options = check_options(0, 0);
    options.inclusion_constraints = -1;
    return options;
}

const SynthesisSolution& solution_at(const SynthesisTask& task, size_t k)
{
    return static_cast<const SynthesisSolution&>(*task.solutions().items[k]);
}

// The equations of every signal against every state; for SET/RESET pairs
// the C-element form of the type.
void expect_implied_values(const SynthesisTask& task, int type, const std::string& where)
{
    const StgNet& net = task.model();
    const std::vector<StgState> states = reachable_states(net);
    const uint32_t functions = type >= 2 ? 2 : 1;
    ASSERT_EQ(task.solutions().size(), (net.dummies_begin - net.outputs_begin) * functions)
        << where;
    size_t k = 0;
    for (uint32_t x = net.outputs_begin; x < net.dummies_begin; ++x, k += functions) {
        const Signal* signal = net.signals[x];
        for (const StgState& state : states) {
            const auto values = state_values(net, state);
            const bool implied = implied_value(net, state, signal);
            const bool now = state.code[x] != 0;
            if (type < 2) {
                for (const SynthesisAlternative& a : solution_at(task, k).alternatives)
                    EXPECT_EQ(expr_evaluate(a.equation, values), implied)
                        << where << " signal " << signal->name << ": "
                        << expr_to_equation(a.equation);
                continue;
            }
            for (const SynthesisAlternative& s : solution_at(task, k).alternatives) {
                for (const SynthesisAlternative& r : solution_at(task, k + 1).alternatives) {
                    const bool set = expr_evaluate(s.equation, values);
                    const bool reset = expr_evaluate(r.equation, values);
                    const bool next = type == 2 ? set || (now && !reset)
                                                : (set && !reset) || (now && (set || !reset));
                    EXPECT_EQ(next, implied) << where << " signal " << signal->name << ": SET "
                                             << expr_to_equation(s.equation) << ", RESET "
                                             << expr_to_equation(r.equation);
                }
            }
        }
    }
}

}  // namespace

TEST(SynthesisEquations, EveryAlternativeGivesTheImpliedValue)
{
    const char* fixtures[] = {
        "synth/fx_c.pnml",       "pnml/cycle4.pnml",     "code/choice.pnml",
        "reach/stg_choice.pnml", "reach/usc_only.pnml",  "normalcy/mixed.pnml",
        "normalcy/other.pnml",   "normalcy/contra.pnml", "normalcy/mixed_dummy.pnml",
        "reach/stg_dummy.pnml",  "synth/muller10.pnml",  "synth/fetch2_resolved.pnml"};
    for (const char* fixture : fixtures) {
        for (int type : {0, 1, 2, 3}) {
            const std::string where = std::string(fixture) + " type " + std::to_string(type);
            LoadedInputPtr input =
                read_pnml_for_stg_modes(std::string(KX_TEST_DATA_DIR) + "/" + fixture);
            ASSERT_TRUE(input) << where;
            StgPrefix& prefix = std::get<StgPrefix>(*input);
            SynthesisTask task(prefix, synthesis_options(), static_cast<SynthesisType>(type));
            ASSERT_TRUE(task.run()) << where;
            expect_implied_values(task, type, where);
        }
    }
    EXPECT_LT(raise_exit_status(STATUS_OK), STATUS_ERROR);
}

namespace {

std::string alternatives_text(const SynthesisSolution& s)
{
    std::string text = s.name + " triggers";
    for (const std::string& t : s.triggers)
        text += " " + t;
    for (const SynthesisAlternative& a : s.alternatives) {
        text +=
            "\n  " + expr_to_equation(a.equation) + " cost " + std::to_string(a.cost) + " context";
        for (const std::string& c : a.context)
            text += " " + c;
    }
    return text;
}

}  // namespace

// The -T loop derives a signal's SET and RESET functions only when it needs
// them: one signal's functions, derived alone and in any order, are those
// of the whole run.
TEST(SynthesisEquations, OneSignalAloneGivesTheWholeRunsFunctions)
{
    const char* fixtures[] = {
        "synth/c_element3_buffered.pnml", "synth/fx_c.pnml",     "code/choice.pnml",
        "normalcy/mixed_dummy.pnml",      "synth/muller10.pnml", "synth/fetch2_resolved.pnml"};
    for (const char* fixture : fixtures) {
        for (int type : {0, 3}) {
            const std::string where = std::string(fixture) + " type " + std::to_string(type);
            LoadedInputPtr input =
                read_pnml_for_stg_modes(std::string(KX_TEST_DATA_DIR) + "/" + fixture);
            ASSERT_TRUE(input) << where;
            StgPrefix& prefix = std::get<StgPrefix>(*input);
            SynthesisTask whole(prefix, synthesis_options(), static_cast<SynthesisType>(type));
            ASSERT_TRUE(whole.run()) << where;
            const size_t per_signal = type == 3 ? 2 : 1;
            ASSERT_EQ(whole.solutions().size(),
                      (prefix.dummies_begin - prefix.outputs_begin) * per_signal)
                << where;
            // Backwards, and each signal on a task that derived others first.
            SynthesisTask alone(prefix, synthesis_options(), static_cast<SynthesisType>(type));
            for (uint32_t x = prefix.dummies_begin; x-- > prefix.outputs_begin;) {
                alone.take_solutions();
                ASSERT_TRUE(alone.derive_signal_functions(x)) << where;
                ASSERT_EQ(alone.solutions().size(), per_signal) << where;
                for (size_t k = 0; k < per_signal; ++k)
                    EXPECT_EQ(alternatives_text(solution_at(alone, k)),
                              alternatives_text(
                                  solution_at(whole, (x - prefix.outputs_begin) * per_signal + k)))
                        << where;
            }
        }
    }
    EXPECT_LT(raise_exit_status(STATUS_OK), STATUS_ERROR);
}

// The ON and OFF codes and the difference sets from the reachable-state set
// and from the solver: the same equations, costs and region covers for every type
// (the fixtures' equations do not depend on the order of the codes).
TEST(SynthesisEquations, ReachableStateSetGivesTheEnumeratedCodes)
{
    // The covers as sets: the set gives its codes in an order of its own.
    auto covers_text = [](const SynthesisSolution& s) {
        std::string text;
        for (const SynthesisAlternative& a : s.alternatives)
            for (const CubeList* c :
                 {&a.covers.er_plus, &a.covers.qr_plus, &a.covers.er_minus, &a.covers.qr_minus}) {
                std::vector<std::string> cubes;
                for (const TernaryVector& cube : c->cubes) {
                    CubeList one(c->variable_count);
                    one.cubes.push_back(cube);
                    cubes.push_back(cover_to_string(one));
                }
                std::sort(cubes.begin(), cubes.end());
                for (const std::string& cube : cubes)
                    text += cube + " ";
                text += "|";
            }
        return text;
    };
    // An .mci file keeps no arcs of a transition that never occurs (the
    // dead one of dead_self_loop): the set follows the prefix's events.
    // two_parts runs two controllers that share no signal: their states are
    // searched apart and joined. shared_activation runs two copies of one
    // that share their activation input: their states are searched copy by
    // copy between the shared signal's changes.
    const char* fixtures[] = {"synth/c_element3_buffered.pnml",
                              "synth/fx_c.pnml",
                              "code/choice.pnml",
                              "normalcy/mixed.pnml",
                              "reach/usc_only.pnml",
                              "synth/muller10.pnml",
                              "synth/fetch2_resolved.pnml",
                              "synth/xor.pnml",
                              "synth/handshake.pnml",
                              "synth/two_parts.pnml",
                              "synth/shared_activation.pnml",
                              "synth/dead_self_loop.mci",
                              "synth/ao2222_stall_resolved.mci"};
    for (const char* fixture : fixtures) {
        for (int type : {0, 1, 2, 3}) {
            const std::string where = std::string(fixture) + " type " + std::to_string(type);
            const std::string path = std::string(KX_TEST_DATA_DIR) + "/" + fixture;
            LoadedInputPtr input;
            std::unique_ptr<StgPrefix> loaded;
            if (path.ends_with(".mci")) {
                FILE* stream = std::fopen(path.c_str(), "rb");
                ASSERT_TRUE(stream) << where;
                loaded.reset(load_mci_stg(stream, path));
                std::fclose(stream);
                ASSERT_TRUE(loaded) << where;
            } else {
                input = read_pnml_for_stg_modes(path);
                ASSERT_TRUE(input) << where;
            }
            StgPrefix& prefix = loaded ? *loaded : std::get<StgPrefix>(*input);
            SynthesisTask symbolic(prefix, synthesis_options(), static_cast<SynthesisType>(type));
            symbolic.set_reachable_codes(true, true);
            SynthesisTask enumerated(prefix, synthesis_options(), static_cast<SynthesisType>(type));
            enumerated.set_reachable_codes(false);
            ASSERT_TRUE(symbolic.run()) << where;
            ASSERT_TRUE(enumerated.run()) << where;
            ASSERT_EQ(symbolic.solutions().size(), enumerated.solutions().size()) << where;
            for (size_t k = 0; k < symbolic.solutions().size(); ++k) {
                EXPECT_EQ(alternatives_text(solution_at(symbolic, k)),
                          alternatives_text(solution_at(enumerated, k)))
                    << where;
                EXPECT_EQ(covers_text(solution_at(symbolic, k)),
                          covers_text(solution_at(enumerated, k)))
                    << where;
            }
        }
    }
    EXPECT_LT(raise_exit_status(STATUS_OK), STATUS_ERROR);
}

TEST(SynthesisEquations, NetsOfIndependentPartsTakeTheirDifferenceSetsFromTheSet)
{
    // two_parts runs in two parts: its difference sets come from the set
    // from the first function on, its codes still from the solver; the
    // equations stay those of the solver alone.
    for (const auto& [fixture, parts] :
         {std::pair{"synth/two_parts.pnml", true}, std::pair{"synth/fx_c.pnml", false},
          std::pair{"synth/c_element3_buffered.pnml", false}}) {
        LoadedInputPtr input =
            read_pnml_for_stg_modes(std::string(KX_TEST_DATA_DIR) + "/" + fixture);
        ASSERT_TRUE(input) << fixture;
        StgPrefix& prefix = std::get<StgPrefix>(*input);
        EXPECT_EQ(runs_in_parts(prefix), parts) << fixture;
        for (int type : {0, 2, 3}) {
            SynthesisTask early(prefix, synthesis_options(), static_cast<SynthesisType>(type));
            SynthesisTask enumerated(prefix, synthesis_options(), static_cast<SynthesisType>(type));
            enumerated.set_reachable_codes(false);
            ASSERT_TRUE(early.run()) << fixture << " " << type;
            ASSERT_TRUE(enumerated.run()) << fixture << " " << type;
            ASSERT_EQ(early.solutions().size(), enumerated.solutions().size()) << fixture;
            for (size_t k = 0; k < early.solutions().size(); ++k)
                EXPECT_EQ(alternatives_text(solution_at(early, k)),
                          alternatives_text(solution_at(enumerated, k)))
                    << fixture << " " << type;
        }
    }
    EXPECT_LT(raise_exit_status(STATUS_OK), STATUS_ERROR);
}

TEST(SynthesisEquations, ConflictEndsTheRunAndKeepsEarlierSolutions)
{
    // Output y derives, output z has two states with equal codes and
    // different next values; found by the solver and from the
    // reachable-state set.
    for (int type : {0, 2, 3}) {
        for (bool symbolic : {false, true}) {
            LoadedInputPtr input = read_pnml_for_stg_modes(std::string(KX_TEST_DATA_DIR) +
                                                           "/synth/conflict_second.pnml");
            ASSERT_TRUE(input);
            g_exit_status.store(STATUS_OK);
            SynthesisTask task(std::get<StgPrefix>(*input), synthesis_options(),
                               static_cast<SynthesisType>(type));
            task.set_reachable_codes(true, symbolic);
            testing::internal::CaptureStderr();
            EXPECT_FALSE(task.run()) << type;
            EXPECT_EQ(testing::internal::GetCapturedStderr(),
                      "\nError: CSC conflict for output signal z: cannot derive equation\n");
            ASSERT_EQ(task.solutions().size(), type == 0 ? 1u : 2u) << type;
            EXPECT_EQ(solution_at(task, 0).name, type == 0 ? "y" : "y SET");
            EXPECT_GE(raise_exit_status(STATUS_OK), STATUS_ERROR);
            g_exit_status.store(STATUS_OK);
        }
    }
}

TEST(SynthesisEquations, OtherTypesDeriveNothing)
{
    LoadedInputPtr input =
        read_pnml_for_stg_modes(std::string(KX_TEST_DATA_DIR) + "/synth/fx_c.pnml");
    ASSERT_TRUE(input);
    SynthesisTask task(std::get<StgPrefix>(*input), synthesis_options(),
                       static_cast<SynthesisType>(4));
    EXPECT_TRUE(task.run());
    EXPECT_TRUE(task.solutions().empty());
    EXPECT_EQ(task.total_literals(), 0u);
}
