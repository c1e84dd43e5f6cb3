// The cost terms as literals: their values in a model equal the terms
// evaluated directly (without SAT) for the chosen candidates, the cost
// vector equals the weighted sum, and the minimum-cost step finds the
// cheapest feasible choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unordered_set>
#include <variant>
#include <vector>

#include "boolean/sat_formula.h"
#include "formats/pnml_input.h"
#include "model/configuration.h"
#include "model/stg_check.h"
#include "resolve/candidate_insertions.h"
#include "resolve/core_resolution.h"
#include "resolve/cost_terms.h"
#include "net_behaviour.h"
#include "probed_resolution_task.h"
#include "resolve/encoding_resolution_task.h"
#include "resolve/insertion_occurrence.h"
#include "resolve/insertion_relations.h"
#include "resolve/instance_events.h"
#include "resolve/transformation_text.h"
#include "resolve_options.h"
#include "runtime/exit_status.h"
#include "unfold/stg_builder.h"

namespace {

LoadedInputPtr load(const std::string& name)
{
    return read_pnml_for_stg_modes(std::string(KX_TEST_DATA_DIR) + "/" + name);
}

// Returns the first event of the transition, which is enough for nets where a transition occurs
// once, and null if there is none.
StgEvent* event_of(const StgPrefix& prefix, const char* transition)
{
    for (StgEvent* e : prefix.events)
        if (e->transition->name == transition)
            return e;
    return nullptr;
}

// a+ forks three branches into d+: through b+ and e+, through c+, and
// directly; the dummy t hangs off a+ and leads nowhere.
const char* kFork = R"(
a+: p0 -> p1 p2 p6 p7
b+: p1 -> p3
e+: p3 -> p4
c+: p2 -> p5
d+: p4 p5 p6 -> p8
t: p7 -> p9
marking: p0
)";

TEST(DelayTerm, LevelsCriticalEventsAndTheDelayTest)
{
    StgPrefix prefix = behaviour::unfold_checked_stg(kFork);
    // A level is the length of the longest chain of non-dummy events ending at the event. d+ waits
    // for e+ at 3, c+ at 2 and a+ at 1, so it gets 3 + 1 = 4, while the dummy t adds nothing to
    // the 1 of a+.
    const std::vector<uint32_t> levels = event_levels(prefix);
    const struct {
        const char* name;
        uint32_t level;
        bool critical;
    } expected[] = {{"a+", 1, true}, {"b+", 2, true}, {"e+", 3, true},
                    {"c+", 2, true}, {"d+", 4, true}, {"t", 1, false}};
    const CriticalEvents critical = critical_events(prefix, levels);
    for (const auto& x : expected) {
        const StgEvent* e = event_of(prefix, x.name);
        ASSERT_NE(e, nullptr) << x.name;
        EXPECT_EQ(levels[e->index], x.level) << x.name;
        EXPECT_EQ(critical.members.test(e->index), x.critical) << x.name;
    }
    // The list and the bit set have to agree: all six events but the dummy t. Being critical does
    // not require lying on the longest chain, as c+ shows.
    EXPECT_EQ(critical.list.size(), 5u);
    const StgEvent* d = event_of(prefix, "d+");
    // After c+ (level 2) the new transition completes at 3: d+ still at 4.
    EXPECT_FALSE(insertion_delays_event(levels, critical, 3, d));
    // After e+ (level 3) it completes at 4: d+ moves to 5.
    EXPECT_TRUE(insertion_delays_event(levels, critical, 4, d));

    EncodingResolutionTask task(prefix, resolve_options(), resolve_coefficients());
    std::vector<SignalInsertion*> delaying;
    task.collect_candidate_literals(delaying);
    std::vector<std::string> texts;
    for (const SignalInsertion* c : delaying)
        texts.push_back(insertion_text(*c));
    auto has = [&](const std::string& t) {
        return std::find(texts.begin(), texts.end(), t) != texts.end();
    };
    // The full candidate list separates a candidate that does not delay from one that was never
    // offered; the texts below have to be in it and yet not among the delaying ones.
    std::vector<std::string> all;
    for (const SignalInsertion* c : task.candidate_insertions())
        all.push_back(insertion_text(*c));
    // Before d+ on p4 (after e+) delays d+; before d+ on p5 (after c+) and
    // anything after the dummy do not.
    EXPECT_TRUE(has("p4|d+")) << ::testing::PrintToString(texts);
    for (const char* text : {"p5|d+", "a+|{p6,p7}", "|t", "d+|"}) {
        EXPECT_NE(std::find(all.begin(), all.end(), text), all.end())
            << text << ::testing::PrintToString(all);
        EXPECT_FALSE(has(text)) << text;
    }
    // For this net the delaying candidates include no concurrent insertion, and they come in the
    // order of the candidate records.
    for (const SignalInsertion* c : delaying)
        EXPECT_NE(c->kind, INSERT_CONCURRENT);
    EXPECT_TRUE(std::is_sorted(delaying.begin(), delaying.end(), transformation_ptr_less));
}

TEST(LogicTerm, TriggerCountsOrTheirPowersOfTwoWithNothingChosen)
{
    // Triggers: b+ by a, c+ by a, e+ by b, d+ by e, c and a (three).
    for (int power : {0, 1}) {
        StgPrefix prefix = behaviour::unfold_checked_stg(kFork);
        Options options = resolve_options();
        options.pwr_of_2 = power;
        // The logic term alone, weighing 1.
        CostCoefficients logic_only;
        logic_only.coeff_logic = 1;
        ProbedResolutionTask task(prefix, options, logic_only);
        std::vector<LiteralVector> terms;
        std::vector<uint64_t> weights;
        task.setup_cost_terms(terms, weights);
        // A term without weight is left out, so the logic term is the only one and sits at index
        // 0.
        ASSERT_EQ(terms.size(), 1u);
        // Fixing every candidate to false makes the solver describe the STG as it stands.
        LiteralVector none;
        for (uint32_t i = 0; i < task.candidate_insertions().size(); ++i)
            none.push_back(task.candidate_literal(i).negated());
        ASSERT_TRUE(task.solve_with(none));
        // a 0, b 1, c 1, d 3, e 1, the new signal 0.
        const uint64_t expected = power ? 1 + 2 + 2 + 8 + 2 + 1 : 0 + 1 + 1 + 3 + 1 + 0;
        // The plain counts add up to 6 and the powers to 16. With powers, a signal without
        // triggers still adds 2^0 = 1, which is why a and the new signal count there and not in
        // the plain sum.
        EXPECT_EQ(task.model_value(terms[0]), expected) << "pwr_of_2 " << power;
    }
}

// The terms of a choice evaluated directly from their definitions.
struct DirectTerms {
    uint64_t delay = 0, logic = 0, seq = 0, par = 0, lock = 0, csc = 0, usc = 0;
};

bool any_chosen(const std::vector<uint32_t>& positions, const std::vector<bool>& chosen)
{
    // The positions index the candidate list. An empty list gives false.
    return std::any_of(positions.begin(), positions.end(), [&](uint32_t p) { return chosen[p]; });
}

// The new signal's value after the configuration: the parity of the
// occurrences of the chosen new transitions.
bool new_signal_value(EncodingResolutionTask& task, const std::vector<bool>& chosen,
                      const std::vector<StgEvent*>& configuration)
{
    // The same configuration is prepared twice, as a set for membership tests and as counts for
    // each transition, because the occurrence count needs both.
    const std::unordered_set<const StgEvent*> members(configuration.begin(), configuration.end());
    const std::vector<uint32_t> counts = transition_occurrence_counts(task.model(), configuration);
    bool value = false;
    const auto& candidates = task.candidate_insertions();
    // Only odd counts matter, since two occurrences cancel out. Chosen insertions that occur twice
    // and once leave the signal at true.
    for (uint32_t i = 0; i < candidates.size(); ++i)
        if (chosen[i] &&
            (insertion_occurrence_count(*candidates[i], counts, configuration, members) & 1))
            value = !value;
    return value;
}

uint32_t events_of_signal(const std::vector<StgEvent*>& configuration, uint32_t s)
{
    return static_cast<uint32_t>(
        std::count_if(configuration.begin(), configuration.end(), [&](const StgEvent* e) {
            return !event_is_dummy(e) && e->transition->signal->index == s;
        }));
}

// Works from a list of flags in the order of the candidates. The delay, trigger and lock terms
// follow from the flags and the prefix alone, but the conflict terms read the current model, so
// the task must still hold the model of this very choice.
DirectTerms direct_terms(ProbedResolutionTask& task, const std::vector<bool>& chosen)
{
    DirectTerms d;
    const StgPrefix& prefix = task.model();
    const std::vector<SignalInsertion*> candidates = task.candidate_insertions();
    std::vector<SignalInsertion*> delaying;
    task.collect_candidate_literals(delaying);
    for (uint32_t i = 0; i < candidates.size(); ++i) {
        if (!chosen[i])
            continue;
        // The count is 0 or 1, so each chosen candidate adds at most one to the delay and exactly
        // one to either the sequential or the concurrent count.
        d.delay += std::count(delaying.begin(), delaying.end(), candidates[i]);
        (candidates[i]->is_sequential() ? d.seq : d.par) += 1;
    }

    const bool power = task.options().pwr_of_2;
    // The weight of k triggers: k itself, or 2^k with powers, so a third trigger adds 1 in the
    // first case and 4 in the second.
    auto w = [&](uint64_t k) { return power ? uint64_t{1} << k : k; };
    const TriggerAnalysis analysis = task.list_insertions(candidates);
    std::vector<uint64_t> k(prefix.signals.size(), 0);
    // A trigger of the target signal disappears only if each of its entries has a chosen
    // candidate. One entry left untouched keeps it, so with entries {0} and {2} choosing only
    // candidate 0 still counts it.
    for (const TriggerGroup& g : analysis.groups)
        if (std::any_of(
                g.entries.begin(), g.entries.end(),
                [&](const std::vector<uint32_t>& entry) { return !any_chosen(entry, chosen); }))
            ++k[g.target->index];
    // Inputs and dummies lie outside this range and have no logic to pay for. The new signal adds
    // at most one trigger, however many chosen candidates make it one: k = 1 becomes 2, or weighs
    // 4 with powers.
    for (uint32_t s = prefix.outputs_begin; s < prefix.dummies_begin; ++s)
        d.logic += w(k[s] + (any_chosen(analysis.new_signal_target_candidates[s], chosen) ? 1 : 0));
    // The new signal has logic of its own. Each list of candidates adds one trigger when any of
    // them is chosen, not one for each chosen candidate.
    uint64_t new_triggers = 0;
    for (const auto& list : analysis.new_signal_trigger_candidates)
        new_triggers += any_chosen(list, chosen) ? 1 : 0;
    d.logic += w(new_triggers);

    for (uint32_t s = 0; s < prefix.dummies_begin; ++s) {
        // Reference: the value at the first event of s (true without one).
        bool have_reference = false, reference = true, locked = true;
        // True when the reference, the parity of s and the new signal's value combine by exclusive
        // or to true. At the first event of s the parity is 1 and the value is the reference, so
        // it holds there. At a second event the parity is 0 and the value has to be the opposite,
        // so a locked signal sees the new one change between its own edges.
        auto consistent = [&](const std::vector<StgEvent*>& configuration) {
            const bool v = new_signal_value(task, chosen, configuration);
            return (reference != ((events_of_signal(configuration, s) & 1) != 0)) != v;
        };
        for (StgEvent* e : prefix.events) {
            if (event_is_dummy(e) || e->transition->signal->index != s)
                continue;
            const std::vector<StgEvent*> local = local_configuration(e);
            // The first event only sets the reference, so the order of the prefix's events decides
            // which one it is.
            if (!have_reference) {
                have_reference = true;
                reference = new_signal_value(task, chosen, local);
            } else if (!consistent(local)) {
                locked = false;
            }
        }
        // The new transitions themselves are checked as well, at the configuration of each
        // instance's source, because s must not change twice between two of them either.
        for (uint32_t i = 0; i < candidates.size(); ++i)
            if (chosen[i])
                for (const InsertionInstance& q : task.insertion_instances(*candidates[i])) {
                    std::vector<StgEvent*> source = insertion_source_events(q);
                    // Called for its effect on the list, which then holds the whole past and
                    // serves as a configuration.
                    causal_closure(source);
                    if (!consistent(source))
                        locked = false;
                }
        // A signal pays once however many places break the rule: 2 for an input and 4 for any
        // other.
        if (!locked)
            d.lock += prefix.signals[s]->kind == SIGNAL_INPUT ? 2 : 4;
    }

    // The conflicts left, from the model's touched and resolved literals.
    auto value = [&](Literal l) { return task.true_in_model(l); };
    // The arcs name cores by position, in the same order as the two flag lists filled below.
    const CoreAdjacencyGraph graph = build_core_adjacency_graph(prefix, task.cores());
    std::vector<bool> a, r;
    for (uint32_t i = 0; i < task.cores().size(); ++i) {
        a.push_back(value(task.core_touched_literals()[i]));
        r.push_back(value(task.core_resolved_literals()[i]));
        const ConflictCore& core = task.cores()[i];
        // A CSC conflict stays until it is resolved. Any other core counts under csc once it is
        // touched, resolved or not, and under usc only if it is neither touched nor resolved.
        if (is_csc_conflict(prefix, core.smaller_events, core.larger_events)) {
            d.csc += r[i] ? 0 : 1;
        } else {
            d.csc += a[i] ? 1 : 0;
            d.usc += (r[i] || a[i]) ? 0 : 1;
        }
    }
    for (uint32_t u = 0; u < graph.adjacent.size(); ++u)
        for (uint32_t v : graph.adjacent[u]) {
            // An arc between two cores costs nothing while one end is neither resolved nor
            // touched.
            const bool both = (r[u] || a[u]) && (r[v] || a[v]);
            // The binary search relies on the USC arcs being sorted as pairs.
            if (std::binary_search(graph.usc_arcs.begin(), graph.usc_arcs.end(),
                                   std::make_pair(u, v))) {
                // On a USC arc the two sums are independent: two resolved ends add to usc, and if
                // one of them is also touched the arc adds to csc too.
                d.csc += ((a[u] || a[v]) && both) ? 1 : 0;
                d.usc += (r[u] && r[v]) ? 1 : 0;
            } else {
                d.csc += both ? 1 : 0;
            }
        }
    return d;
}

// Reducible conflicts: every signal is an output.
const char* kRing3 = R"(
x1+: p0 -> p1
x1-: p1 -> p2
x2+: p2 -> p3
x2-: p3 -> p4
x3+: p4 -> p5
x3-: p5 -> p0
marking: p0
)";

// b and c run concurrently between a+ and a-; the code repeats before d+.
const char* kConcurrent = R"(
a+: p0 -> p1 p2
b+: p1 -> p3
b-: p3 -> p5
c+: p2 -> p4
c-: p4 -> p6
a-: p5 p6 -> p7
d+: p7 -> p8
d-: p8 -> p0
marking: p0
)";

// The net comes from the file if one is named and from the text otherwise, so one of the two has
// to be set.
struct Case {
    const char* name;
    const char* file;  // under tests/data, or null for the text
    const char* text;
    int concurrent;
    int power;
};

// The name becomes part of the test's name, so it has to be unique in the suite and made of
// letters, digits and underscores.
std::string case_name(const ::testing::TestParamInfo<struct Case>& info)
{
    return info.param.name;
}

class CostTermsAgree : public ::testing::TestWithParam<Case> {};

// Every choice that the step's constraints allow (all subsets of up to ten
// candidates, else every choice of one or two): the recorded terms equal
// the direct ones, and the cost vector's value is the weighted sum. The
// minimum-cost search then finds the least of them (no more than any, when
// only small choices were tried).
constexpr uint32_t kAllSubsetsUpTo = 10;

TEST_P(CostTermsAgree, OnEveryFeasibleSmallChoice)
{
    const Case& c = GetParam();
    // The status is global, so it is reset here; the check after encoding then shows that this
    // case raised nothing.
    g_exit_status = STATUS_OK;
    // Both possible owners are declared outside the branches, because the reference to the prefix
    // and the task that uses it live until the end of the test.
    LoadedInputPtr input;
    StgPrefix unfolded;
    if (c.file != nullptr) {
        input = load(c.file);
        ASSERT_TRUE(input);
    } else {
        unfolded = behaviour::unfold_checked_stg(c.text);
    }
    StgPrefix& prefix = input ? std::get<StgPrefix>(*input) : unfolded;
    Options options = resolve_options();
    options.min_cost = true;
    options.concurrent_insertions = c.concurrent;
    options.pwr_of_2 = c.power;
    ProbedResolutionTask task(prefix, options, resolve_coefficients());
    testing::internal::CaptureStderr();
    // The cores have to exist before the step is encoded, and a net without any would leave the
    // conflict terms untested.
    task.compute_cores();
    ASSERT_FALSE(task.cores().empty());
    const LiteralVector cost = task.encode_step();
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(raise_exit_status(STATUS_OK), STATUS_OK);

    const uint32_t n = static_cast<uint32_t>(task.candidate_insertions().size());
    ASSERT_GT(n, 0u);
    uint64_t cheapest = kCostUnset;
    uint32_t feasible = 0;
    auto try_choice = [&](const std::vector<bool>& chosen) {
        // One unit for each candidate, chosen or not, leaves the solver no freedom in the choice
        // itself, so an unsatisfiable result means that the constraints forbid exactly this
        // choice.
        LiteralVector units;
        for (uint32_t i = 0; i < n; ++i)
            units.push_back(chosen[i] ? task.candidate_literal(i)
                                      : task.candidate_literal(i).negated());
        if (task.solve_with(units)) {
            ++feasible;
            testing::internal::CaptureStderr();
            // The solution is recorded from the current model, so it is the last item right after
            // this call. The direct terms and the cost value read the same model, and all of this
            // has to happen before the next solve.
            task.record_solution();
            testing::internal::GetCapturedStderr();
            const auto& s =
                static_cast<const ResolutionSolutionWithCores&>(*task.solutions().items.back());
            const DirectTerms d = direct_terms(task, chosen);
            const std::string what = std::string(c.name) + ": " + s.transformation_text();
            EXPECT_EQ(s.delay, d.delay) << what;
            EXPECT_EQ(s.logic, d.logic) << what;
            EXPECT_EQ(s.sequential_count(), d.seq) << what;
            EXPECT_EQ(s.concurrent_count(), d.par) << what;
            EXPECT_EQ(s.lock, d.lock) << what;
            EXPECT_EQ(s.csc, d.csc) << what;
            EXPECT_EQ(s.usc, d.usc) << what;
            // The cost literals are read as a number and have to match the weighted sum of the
            // terms compared above.
            EXPECT_EQ(task.model_value(cost), s.total_cost()) << what;
            cheapest = std::min(cheapest, s.total_cost());
        }
    };
    if (n <= kAllSubsetsUpTo) {
        // Starts at 1 to leave out the empty choice. Bit i stands for candidate i, so mask 5
        // chooses candidates 0 and 2.
        for (uint32_t mask = 1; mask < (1u << n); ++mask) {
            std::vector<bool> chosen(n, false);
            for (uint32_t i = 0; i < n; ++i)
                chosen[i] = ((mask >> i) & 1) != 0;
            try_choice(chosen);
        }
    } else {
        // With j starting at i, equal positions give the single choices and the others the pairs:
        // 11 candidates need 11 + 55 = 66 attempts instead of 2047.
        for (uint32_t i = 0; i < n; ++i)
            for (uint32_t j = i; j < n; ++j) {
                std::vector<bool> chosen(n, false);
                chosen[i] = chosen[j] = true;
                try_choice(chosen);
            }
    }
    // Without one feasible choice none of the comparisons would have run.
    ASSERT_GT(feasible, 0u) << c.name;

    // The search gets a net of its own, loaded or unfolded again, so nothing the first task did to
    // its prefix can influence the result.
    LoadedInputPtr again;
    StgPrefix unfolded_again;
    if (c.file != nullptr)
        again = load(c.file);
    else
        unfolded_again = behaviour::unfold_checked_stg(c.text);
    EncodingResolutionTask search(again ? std::get<StgPrefix>(*again) : unfolded_again, options,
                                  resolve_coefficients());
    LiteralVector bits;
    BitVector value;
    testing::internal::CaptureStderr();
    // The qualified name calls the base class version directly, without virtual dispatch.
    search.SatProblem::min_cost_search();
    testing::internal::GetCapturedStderr();
    ASSERT_FALSE(search.solutions().empty());
    // The search's answer is read from the last solution it recorded, so later solutions must not
    // be more expensive than earlier ones.
    if (n <= kAllSubsetsUpTo)
        EXPECT_EQ(search.solutions().items.back()->total_cost(), cheapest) << c.name;
    else
        EXPECT_LE(search.solutions().items.back()->total_cost(), cheapest) << c.name;
}

// The file net and the three-signal ring each run with plain trigger counts and with powers of
// two, so both forms of the logic term are compared.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, CostTermsAgree,
    ::testing::Values(Case{"two_outputs", "resolve/two_outputs.pnml", nullptr, 0, 0},
                      Case{"two_outputs_concurrent", "resolve/two_outputs.pnml", nullptr, 2, 1},
                      Case{"ring3", nullptr, kRing3, 1, 0},
                      Case{"ring3_power", nullptr, kRing3, 0, 1},
                      Case{"concurrent", nullptr, kConcurrent, 2, 0}),
    case_name);

}  // namespace
