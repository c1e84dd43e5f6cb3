// The reachability checkers against an explicit search: on small prefixes,
// random predicates over the configuration atoms (with ~ & | ^ ?:,
// threshold and let) get the SAT verdict that enumerating the reachable
// configurations (pairs of them for two-configuration predicates) gives,
// and every witness satisfies the predicate when evaluated directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "check/reachability_checker.h"
#include "check_options.h"
#include "runtime/exit_status.h"
#include "formats/pnml_input.h"
#include "explicit_configurations.h"
#include "occurrence_nets.h"
#include "../encode/random_merged_nets.h"

namespace {

// A generated predicate.
struct Pred {
    // The kind decides which of the fields below mean anything. A default-constructed node is the
    // constant false.
    enum Kind { ATOM, NOT, AND, OR, XOR, ITE, THRESHOLD, LET, VAR, CONST } kind = CONST;
    // ATOM: '$', '@' or '\'' and 'C', 'E', 'P', 'T' or 'S'.
    char mark = '$';
    char node = 'P';
    // Zero-based; text() prints it plus one for conditions, events and transitions.
    uint32_t index = 0;
    // Which configuration an atom speaks about, from 0. It is written as count + 1 repeated marks.
    uint32_t count = 0;
    // The bound of a THRESHOLD: true when at least k operands are true.
    int k = 0;
    bool value = false;
    // The quoted name for place and signal atoms, the bound name of a LET, or the name a VAR
    // refers to.
    std::string name;
    // The order matters for two kinds: ITE holds condition, then-branch and else-branch; LET holds
    // the bound value and then the body.
    std::vector<Pred> ops;
};

// Lexical scopes of the generated lets.
struct Binding {
    std::string name;
    // Points at the unevaluated expression inside the predicate tree, which must outlive the
    // binding.
    const Pred* value;
    // The enclosing scope, or null at the outermost let. Bindings live on the stack of evaluate(),
    // so the chain is valid only during the recursive call that made it.
    const Binding* outer;
};

// Evaluates the predicate by plain recursion over the tree, with atoms answered by the explicit
// world. This is the reference for the SAT verdict, so it shares no step with the encoding. confs
// must hold more than max_count(p) entries, since atoms index it unchecked.
template <class X>
bool evaluate(const Pred& p, const X& world, const std::vector<const std::vector<uint8_t>*>& confs,
              const Binding* env)
{
    switch (p.kind) {
        case Pred::CONST:
            return p.value;
        case Pred::ATOM:
            return world.atom(p.mark, p.node, p.index, *confs[p.count]);
        case Pred::NOT:
            return !evaluate(p.ops[0], world, confs, env);
        case Pred::AND:
            for (const Pred& x : p.ops)
                if (!evaluate(x, world, confs, env))
                    return false;
            return true;
        case Pred::OR:
            for (const Pred& x : p.ops)
                if (evaluate(x, world, confs, env))
                    return true;
            return false;
        // With more than two operands this is parity: three true operands give true.
        case Pred::XOR: {
            bool v = false;
            for (const Pred& x : p.ops)
                v = v != evaluate(x, world, confs, env);
            return v;
        }
        case Pred::ITE:
            return evaluate(p.ops[0], world, confs, env) ? evaluate(p.ops[1], world, confs, env)
                                                         : evaluate(p.ops[2], world, confs, env);
        // A bound of 0 holds for any operands, and a bound above their number holds for none.
        case Pred::THRESHOLD: {
            int n = 0;
            for (const Pred& x : p.ops)
                n += evaluate(x, world, confs, env) ? 1 : 0;
            return n >= p.k;
        }
        case Pred::LET: {
            // The value is not computed here; it is evaluated at each use, in the scope it was
            // written in.
            Binding b{p.name, &p.ops[0], env};
            return evaluate(p.ops[1], world, confs, &b);
        }
        case Pred::VAR:
            // Searching from the innermost scope makes an inner let shadow an outer one. The value
            // is then evaluated in b->outer, not env: in let x = A { let x = ~x { x } } the inner
            // value's x means A, and looking it up in env would find the same binding again and
            // recurse without end.
            for (const Binding* b = env; b != nullptr; b = b->outer)
                if (b->name == p.name)
                    return evaluate(*b->value, world, confs, b->outer);
            ADD_FAILURE() << "unbound " << p.name;
            return false;
    }
    return false;
}

// Writes the predicate in the checker's input syntax. Every operator and each of its compound
// operands is parenthesised, so the parsed tree does not depend on operator precedence and matches
// the one evaluate() walks.
std::string text(const Pred& p)
{
    auto join = [](const std::vector<Pred>& ops, const char* separator) {
        std::string s;
        for (size_t i = 0; i < ops.size(); ++i)
            s += (i ? separator : "") + text(ops[i]);
        return s;
    };
    switch (p.kind) {
        case Pred::CONST:
            return p.value ? "true" : "false";
        case Pred::VAR:
            return p.name;
        case Pred::NOT:
            return "~(" + text(p.ops[0]) + ")";
        case Pred::AND:
            return "(" + join(p.ops, " & ") + ")";
        case Pred::OR:
            return "(" + join(p.ops, " | ") + ")";
        case Pred::XOR:
            return "(" + join(p.ops, " ^ ") + ")";
        case Pred::ITE:
            return "((" + text(p.ops[0]) + ") ? (" + text(p.ops[1]) + ") : (" + text(p.ops[2]) +
                   "))";
        case Pred::THRESHOLD:
            return "threshold[" + std::to_string(p.k) + "](" + join(p.ops, ", ") + ")";
        case Pred::LET:
            return "(let " + p.name + " = (" + text(p.ops[0]) + ") { " + text(p.ops[1]) + " })";
        case Pred::ATOM:
            break;
    }
    std::string node = std::string(1, p.node) + " ";
    // Places and signals are written by quoted name, the other nodes by number from 1, so event
    // index 0 becomes E 1.
    node += p.node == 'P' || p.node == 'S' ? "\"" + p.name + "\"" : std::to_string(p.index + 1);
    // The prime follows its node while the other marks precede it. For count 1, a place atom reads
    // ($$P "p0") and a primed signal ((S "a")'').
    if (p.mark == '\'')
        return "((" + node + ")" + std::string(p.count + 1, '\'') + ")";
    return "(" + std::string(p.count + 1, p.mark) + node + ")";
}

// The highest configuration index any atom uses, also looking inside let values that may go
// unused. The result 0 covers predicates without atoms too.
uint32_t max_count(const Pred& p)
{
    uint32_t m = p.kind == Pred::ATOM ? p.count : 0;
    for (const Pred& x : p.ops)
        m = std::max(m, max_count(x));
    return m;
}

// Draws random predicates over one prefix. The same seed and prefix give the same predicates, so a
// failure can be replayed.
template <class Prefix>
struct Generator {
    const Prefix& prefix;
    std::mt19937 random;
    uint32_t configurations;  // 1 or 2
    // Names of the lets open at this point, innermost last. A name may occur twice when lets
    // shadow each other.
    std::vector<std::string> bound;

    // n must not be zero, as it is the divisor.
    uint32_t pick(uint32_t n) { return static_cast<uint32_t>(random() % n); }

    Pred atom()
    {
        constexpr bool stg = std::is_same_v<Prefix, StgPrefix>;
        // Stays 0 for prefixes without signals, which removes the three signal atoms from the draw
        // below. For an STG only signals below dummies_begin are used.
        uint32_t signals = 0;
        if constexpr (stg)
            signals = prefix.dummies_begin;
        // Redraws until the chosen kind of node exists in the prefix; for example, a prefix
        // without events never yields an event atom. The loop ends only if the prefix has some
        // node to pick.
        for (;;) {
            Pred p;
            p.kind = Pred::ATOM;
            p.count = pick(configurations);
            switch (pick(stg && signals > 0 ? 8 : 5)) {
                case 0:
                    p.mark = '$', p.node = 'C';
                    break;
                case 1:
                    p.mark = '$', p.node = 'E';
                    break;
                case 2:
                    p.mark = '$', p.node = 'P';
                    break;
                case 3:
                    p.mark = '@', p.node = 'E';
                    break;
                case 4:
                    p.mark = '@', p.node = 'T';
                    break;
                case 5:
                    p.mark = '$', p.node = 'S';
                    break;
                case 6:
                    p.mark = '@', p.node = 'S';
                    break;
                default:
                    p.mark = '\'', p.node = 'S';
                    break;
            }
            uint32_t n = 0;
            switch (p.node) {
                case 'C':
                    n = static_cast<uint32_t>(prefix.conditions.size());
                    break;
                case 'E':
                    n = static_cast<uint32_t>(prefix.events.size());
                    break;
                case 'P':
                    n = static_cast<uint32_t>(prefix.places.size());
                    break;
                case 'T':
                    n = static_cast<uint32_t>(prefix.transitions.size());
                    break;
                default:
                    n = signals;
                    break;
            }
            // Also keeps pick() from being called with 0.
            if (n == 0)
                continue;
            p.index = pick(n);
            // The text refers to places by name while the evaluation uses the index, so both are
            // recorded.
            if (p.node == 'P')
                p.name = prefix.places[p.index]->name;
            if constexpr (stg)
                if (p.node == 'S')
                    p.name = prefix.signals[p.index]->name;
            return p;
        }
    }

    // depth must be at least 1, since the unsigned subtraction would wrap at 0; make() calls this
    // only after ruling out a leaf.
    Pred operands(Pred::Kind kind, uint32_t n, uint32_t depth)
    {
        Pred p;
        p.kind = kind;
        for (uint32_t i = 0; i < n; ++i)
            p.ops.push_back(make(depth - 1));
        return p;
    }

    Pred make(uint32_t depth)
    {
        // At depth 0 the result is a leaf. Otherwise two of ten choices give a leaf, one each goes
        // to the six operators, and the remaining two give a let.
        uint32_t choice = depth == 0 ? 0 : pick(10);
        if (choice == 0 || choice == 1) {
            // Inside a let, about a third of the leaves are variables. The name is drawn from the
            // open scopes, so no generated variable is unbound.
            if (!bound.empty() && pick(3) == 0) {
                Pred v;
                v.kind = Pred::VAR;
                v.name = bound[pick(static_cast<uint32_t>(bound.size()))];
                return v;
            }
            if (pick(12) == 0) {
                Pred c;
                c.value = pick(2) == 0;
                return c;
            }
            return atom();
        }
        switch (choice) {
            case 2:
                return operands(Pred::NOT, 1, depth);
            case 3:
                return operands(Pred::AND, 2 + pick(2), depth);
            case 4:
                return operands(Pred::OR, 2 + pick(2), depth);
            case 5:
                return operands(Pred::XOR, 2 + pick(2), depth);
            case 6:
                return operands(Pred::ITE, 3, depth);
            case 7: {
                Pred t = operands(Pred::THRESHOLD, 2 + pick(3), depth);
                // Reaches one past the number of operands: three operands allow 0 to 4, where 0 is
                // constantly true and 4 constantly false.
                t.k = static_cast<int>(pick(static_cast<uint32_t>(t.ops.size()) + 2));
                return t;
            }
            default: {
                // Two names only, so nested lets shadow each other.
                Pred let;
                let.kind = Pred::LET;
                let.name = pick(2) == 0 ? "x" : "y";
                // The value is generated before its name is pushed, so a let cannot refer to
                // itself; the same name inside the value means an outer let, as in evaluate().
                let.ops.push_back(make(depth - 1));
                bound.push_back(let.name);
                if (pick(2) == 0) {
                    let.ops.push_back(make(depth - 1));
                } else {
                    // The variable used twice, once negated: the let stays,
                    // and its value is asked in both polarities.
                    Pred use;
                    use.kind = Pred::VAR;
                    use.name = let.name;
                    Pred negated;
                    negated.kind = Pred::NOT;
                    negated.ops.push_back(use);
                    Pred body;
                    body.kind = pick(2) == 0 ? Pred::AND : Pred::OR;
                    Pred inner;
                    // The inner operator is the dual of the outer one, giving x & (~x | q) or x |
                    // (~x & q), where q is random.
                    inner.kind = body.kind == Pred::AND ? Pred::OR : Pred::AND;
                    inner.ops = {negated, make(depth - 1)};
                    body.ops = {use, inner};
                    // Swaps the operands half of the time so that the plain use of the variable is
                    // not always met first.
                    if (pick(2) == 0)
                        std::swap(body.ops[0], body.ops[1]);
                    let.ops.push_back(body);
                }
                // The name leaves scope with the body; without this, later siblings could use a
                // variable that is not bound there.
                bound.pop_back();
                return let;
            }
        }
    }
};

struct Fixture {
    std::string name;
    std::unique_ptr<LoadedInput> input;
};

// Turns a trace into one flag per event. The firing order is dropped, which makes the result
// comparable with the explicit configurations.
std::vector<uint8_t> trace_configuration(const Trace& trace, size_t events)
{
    std::vector<uint8_t> in(events, 0);
    for (const TraceStep& step : trace)
        in[step.event] = 1;
    return in;
}

// Picks the checker for the prefix type. The return type follows the same distinction, and if
// constexpr keeps each branch from being compiled for the wrong prefix. The dummies flag matters
// only for an STG.
template <class Prefix>
std::unique_ptr<ReachabilityChecker<
    std::conditional_t<std::is_same_v<Prefix, StgPrefix>, StgPrefixProblem, PnPrefixProblem>>>
construct(Prefix& prefix, bool dummies, int solver, const std::string& predicate)
{
    Options options = check_options(solver, 0);
    options.inclusion_constraints = -1;
    if constexpr (std::is_same_v<Prefix, StgPrefix>)
        return dummies ? construct_stg_dummy_reachability_checker(prefix, options, predicate)
                       : construct_stg_reachability_checker(prefix, options, predicate);
    else
        return construct_pn_prefix_reachability_checker(prefix, options, predicate);
}

// Checks `rounds` predicates on the prefix; adds to `satisfiable` those
// that were.
template <class Prefix, class Make>
void check_model(Prefix& prefix, const ExplicitConfigurations<Prefix>& world, Make make,
                 uint32_t seed, int rounds, const std::string& label, int& satisfiable)
{
    Generator<Prefix> generator{prefix, std::mt19937(seed), 1, {}};
    for (int round = 0; round < rounds; ++round) {
        // Rounds 2, 5, 8 and so on may mention a second configuration; the others use one.
        generator.configurations = round % 3 == 2 ? 2 : 1;
        // The depth cycles through 1 to 4.
        Pred p = generator.make(1 + round % 4);
        std::string predicate = text(p);
        SCOPED_TRACE(label + ": " + predicate);
        bool expected = false;
        // Decided by the atoms actually drawn, not by the generator's limit: a round allowed two
        // configurations may mention only the first, and then single configurations suffice.
        if (max_count(p) == 0) {
            for (const auto& c : world.configurations)
                expected = expected || evaluate(p, world, {&c}, nullptr);
        } else {
            // Ordered pairs, including a configuration paired with itself, since nothing in the
            // predicate requires the two to differ.
            for (const auto& c0 : world.configurations)
                for (const auto& c1 : world.configurations)
                    expected = expected || evaluate(p, world, {&c0, &c1}, nullptr);
        }
        // Alternates between the two solvers from round to round.
        auto checker = make(round % 2, predicate);
        checker->run();
        // An error status leaves no verdict worth comparing, so the rest of this model is
        // abandoned.
        ASSERT_LT(raise_exit_status(STATUS_OK), static_cast<uint32_t>(STATUS_ERROR));
        bool found = !checker->solutions().empty();
        EXPECT_EQ(found, expected);
        if (!found)
            continue;
        ++satisfiable;
        const Solution& solution = *checker->solutions().items[0];
        EXPECT_TRUE(checker->validate_solution(const_cast<Solution&>(solution)));
        // One trace is expected for each configuration block that the checker built.
        ASSERT_EQ(solution.traces.size(), std::as_const(*checker).configurations().size());
        // Atoms that the normalisation dropped have no block; any
        // configuration will do for them.
        std::vector<std::vector<uint8_t>> witness;
        for (const Trace& trace : solution.traces)
            witness.push_back(trace_configuration(trace, prefix.events.size()));
        // For a predicate that mentions index 1 but kept a single block, one filler is added so
        // that evaluate() can index both.
        while (witness.size() <= max_count(p))
            witness.push_back(world.configurations[0]);
        // Pointers are taken only now that witness is complete; growing it afterwards could move
        // its elements.
        std::vector<const std::vector<uint8_t>*> confs;
        for (const auto& w : witness) {
            // A witness that satisfies the predicate is not enough; it must also be a
            // configuration found by the explicit search.
            EXPECT_NE(std::find(world.configurations.begin(), world.configurations.end(), w),
                      world.configurations.end());
            confs.push_back(&w);
        }
        EXPECT_TRUE(evaluate(p, world, confs, nullptr));
    }
}

template <class Prefix>
void check_prefix(Prefix& prefix, bool dummies, uint32_t seed, int rounds, const std::string& label,
                  int& satisfiable)
{
    // The explicit world gets the same dummies flag as the checker, so both sides answer under the
    // same treatment of dummies.
    ExplicitConfigurations<Prefix> world(prefix, dummies);
    check_model(
        prefix, world,
        [&](int solver, const std::string& predicate) {
            return construct(prefix, dummies, solver, predicate);
        },
        seed, rounds, label + (dummies ? " -Fs" : " -F"), satisfiable);
}

std::unique_ptr<LoadedInput> load(const std::string& name)
{
    return read_pnml_for_predicate(std::string(KX_TEST_DATA_DIR) + "/" + name);
}

TEST(ReachabilitySoundness, GeneratedPredicatesMatchExplicitSearch)
{
    g_exit_status = STATUS_OK;
    const char* files[] = {"reach/pn_cycle.pnml",   "deadlock/chain.pnml",
                           "deadlock/choice.pnml",  "deadlock/cutoff_producer.pnml",
                           "pnml/cycle4.pnml",      "reach/stg_dummy.pnml",
                           "reach/stg_choice.pnml", "deadlock/dummy_tail.pnml"};
    int satisfiable = 0;
    int total = 0;
    // Advanced with each model, so no two models share a random sequence.
    uint32_t seed = 1;
    for (const char* file : files) {
        auto input = load(file);
        ASSERT_NE(input, nullptr) << file;
        if (auto* pn = std::get_if<PnPrefix>(input.get())) {
            check_prefix(*pn, false, seed++, 40, file, satisfiable);
            total += 40;
        } else {
            auto& stg = std::get<StgPrefix>(*input);
            // An STG is checked twice, without and with the dummy-aware checker, which is why it
            // counts 80 rounds.
            check_prefix(stg, false, seed++, 40, file, satisfiable);
            check_prefix(stg, true, seed++, 40, file, satisfiable);
            total += 80;
        }
    }
    for (uint32_t net = 1; net <= 6; ++net) {
        PnPrefix prefix;
        make_random_occurrence_net(prefix, 100 + net);
        check_prefix(prefix, false, seed++, 40, "random net " + std::to_string(net), satisfiable);
        total += 40;
    }
    // Merged processes of random safe nets, some with cycles, with eager
    // and incremental acyclicity.
    std::mt19937 random(7);
    uint32_t built = 0;
    // Generation can fail, so the number of attempts is capped; the check after the loop then
    // reports if fewer than twelve processes were built.
    for (uint32_t tried = 0; built < 12 && tried < 5000; ++tried) {
        PnMergedProcess process;
        if (!make_random_runs_process(random, process))
            continue;
        ++built;
        // Converts the event indices of each configuration to the one-flag-per-event form that the
        // evaluation and the witness check use.
        std::vector<std::vector<uint8_t>> found;
        for (const auto& entry : explicit_merged_configurations(process)) {
            found.emplace_back(process.events.size(), 0);
            for (uint32_t e : entry.first)
                found.back()[e] = 1;
        }
        ExplicitConfigurations<PnMergedProcess> world(process, std::move(found));
        // Odd-numbered processes use the incremental setting and even ones the eager setting, six
        // of each.
        int incremental = built % 2;
        auto make = [&process, incremental](int solver, const std::string& predicate) {
            Options options = check_options(solver, 0);
            options.inclusion_constraints = -1;
            options.backward_conflict_constraints = true;
            options.incremental_acyclic_constraint = incremental;
            return construct_pn_merged_reachability_checker(process, options, predicate);
        };
        check_model(process, world, make, seed++, 30, "merged process " + std::to_string(built),
                    satisfiable);
        total += 30;
    }
    EXPECT_EQ(built, 12u);
    // Both verdicts occur often enough to mean something.
    EXPECT_GT(satisfiable, total / 5);
    EXPECT_LT(satisfiable, total - total / 5);
}

}  // namespace
