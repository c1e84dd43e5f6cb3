// Relation records, conflict sets, the quick solver of one output and the
// support reductions of its interval.
#include <cstdio>
#include <optional>
#include <tuple>
#include <unordered_map>

#include "boolean/bdd_operations.h"
#include "logic/bdd_conversions.h"
#include "logic/brel_internal.h"

using namespace kxbdd;

// Creates, copies and frees relation records, finds where chosen functions break a relation, and
// solves a relation for one output. Derived records share one set of variables, but each has its
// own functions and cost; an empty handle means that an output has no function yet. The quick
// solver takes the two cofactors of the output and either minimises one against a care set or
// picks a function from the interval they span. Projections and quick solutions are remembered in
// the solver under node numbers.
BrelRelation* brel_relation_new(BddManager* manager)
{
    auto* record = new BrelRelation;
    record->manager = manager;
    record->variables = std::make_shared<BrelVariables>();
    return record;
}

// The parent's variables are shared and its depth is copied unchanged, so a caller that goes one
// level deeper has to raise it itself.
BrelRelation* brel_relation_derive(const BrelRelation& parent, const BddHandle& relation)
{
    auto* record = new BrelRelation;
    record->manager = parent.manager;
    record->variables = parent.variables;
    record->relation = relation;
    record->functions.assign(parent.output_count(), BddHandle());
    record->depth = parent.depth;
    return record;
}

void brel_relation_free(BrelSolver& solver, BrelRelation* record, bool /*shared*/)
{
    if (!record)
        return;
    solver.release(record->cost);
    delete record;
}

void brel_clear_solution(BrelSolver& solver, BrelRelation& record)
{
    solver.release(record.cost);
    for (BddHandle& f : record.functions)
        f = BddHandle();
}

// Moves the cost but copies the functions, so source keeps its functions and loses its cost. The
// two must be different records.
void brel_take_solution(BrelSolver& solver, BrelRelation& target, BrelRelation& source)
{
    // If both point at the same cost, releasing it would leave target with a dead pointer.
    if (target.cost != source.cost)
        solver.release(target.cost);
    target.cost = source.cost;
    source.cost = nullptr;
    target.functions = source.functions;
}

// A skip equal to the size leaves no variable out; an empty list gives constant one, which
// quantifies nothing.
BddHandle brel_others_cube(unsigned skip, const std::vector<BddHandle>& variables)
{
    BddHandle cube = BddHandle::constant(true);
    for (size_t k = variables.size(); k-- > 0;)
        if (k != skip)
            cube = bdd_and(variables[k], cube);
    return cube;
}

// Builds each cube on first request. The cache is reset only when the number of outputs changes,
// so outputs must not be replaced in place once a cube was taken.
const BddHandle& BrelVariables::other_outputs(unsigned skip) const
{
    if (others_cubes.size() != outputs.size())
        others_cubes.assign(outputs.size(), BddHandle());
    BddHandle& cube = others_cubes[skip];
    if (cube.is_empty())
        cube = brel_others_cube(skip, outputs);
    return cube;
}

BddHandle brel_abstract_others(unsigned skip, const BddHandle& f,
                               const std::vector<BddHandle>& variables)
{
    return bdd_exist_abstract(f, brel_others_cube(skip, variables));
}

namespace {

// Packs both numbers without overlap: node 5 at position 2 gives 5 * 2^32 + 2. A node number
// identifies f only while the node lives, which is why the memo entries store f as well.
uint64_t memo_key(const BddHandle& f, unsigned position)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(f.node())) << 32) | position;
}

}  // namespace

// A skip at or past the output count quantifies all outputs; it takes the other path because
// other_outputs has no slot for it.
BddHandle brel_project(BrelSolver& solver, const BrelRelation& record, unsigned skip,
                       const BddHandle& f)
{
    auto [entry, fresh] = solver.projections.try_emplace(memo_key(f, skip));
    if (fresh)
        entry->second = {f, skip < record.output_count()
                                ? bdd_exist_abstract(f, record.variables->other_outputs(skip))
                                : brel_abstract_others(skip, f, record.variables->outputs)};
    return entry->second.result;
}

// Replaces each output except j by its function; j equal to the output count replaces them all. An
// output with an empty function stays a free variable, because its slot is filled with the
// variable itself.
BddHandle brel_fix_others(const BddHandle& relation, const BrelVariables& variables, unsigned j,
                          const std::vector<BddHandle>& functions)
{
    // Quantifying y_k out of R AND (y_k XNOR f_k) substitutes f_k for y_k.
    const std::vector<BddHandle>& outputs = variables.outputs;
    std::vector<BddHandle> substitution;
    for (size_t k = 0; k < outputs.size(); ++k) {
        if (k == j)
            continue;
        // Slots go by variable index, not output position: for outputs v3 and v5 with j = 0, the
        // vector grows to six slots and slot 5 takes functions[1].
        const unsigned index = outputs[k].top_index();
        if (substitution.size() <= index)
            substitution.resize(index + 1);
        substitution[index] = functions[k];
    }
    for (size_t v = 0; v < substitution.size(); ++v)
        if (substitution[v].is_empty())
            substitution[v] = BddHandle::variable(static_cast<unsigned>(v));
    return bdd_vector_compose(relation, substitution);
}

// Gives the input points where the functions together violate the relation; brel_conflicts also
// keeps the output values taken there.
BddHandle brel_conflict_vertices(const BddHandle& relation, const BrelVariables& variables,
                                 const std::vector<BddHandle>& functions)
{
    const unsigned all = static_cast<unsigned>(variables.outputs.size());
    return bdd_not(brel_fix_others(relation, variables, all, functions));
}

BddHandle brel_conflicts(const BddHandle& relation, const std::vector<BddHandle>& outputs,
                         const std::vector<BddHandle>& functions)
{
    BddHandle c = bdd_not(relation);
    for (size_t i = 0; i < outputs.size() && !c.is_zero(); ++i)
        c = bdd_and(c, bdd_xnor(outputs[i], functions[i]));
    return c;
}

// Greedy: x can go when lower, quantified existentially, stays below upper, quantified
// universally. For lower = a AND b and upper = a, dropping a fails, but dropping b leaves both
// bounds at a. Only variables in lower's support at entry are tried, and an earlier drop can rule
// out a later one.
void brel_reduce_support(BddHandle& lower, BddHandle& upper)
{
    if (upper.is_one()) {
        lower = upper;
        return;
    }
    // The test comes first: it makes no node, and most variables fail it.
    // Until one passes, the tests share what they learn about node pairs.
    std::optional<ExistLeqUnivQuestions> questions(std::in_place, lower, upper);
    for (const BddHandle& x : lower.support_variables()) {
        if (!questions->holds(x.top_index()))
            continue;
        lower = bdd_exist_abstract(lower, x);
        upper = bdd_univ_abstract(upper, x);
        // Answers gathered for the old bounds do not hold for the new ones.
        questions.emplace(lower, upper);
    }
}

namespace {

// Exact minimum-support search over the variables of a positive cube,
// memoised per (lower, upper, remaining variables).
class MinSupport {
public:
    struct Result {
        BddHandle lower, upper, abstracted;
        unsigned size = 0;
    };

    // Decides the variables of remaining from the top down, trying each both kept and dropped. The
    // accumulator carries only variables skipped as absent; a dropped one joins abstracted on the
    // way back.
    Result run(const BddHandle& lower, const BddHandle& upper, const BddHandle& remaining,
               const BddHandle& accumulator)
    {
        if (remaining.is_one())
            return {lower, upper, accumulator, bdd_vector_support_size({lower, upper})};
        // With one function left in the interval, no variable it depends on can be dropped.
        if (lower == upper)
            return {lower, lower, accumulator, bdd_vector_support_size({lower})};
        unsigned top = remaining.top_level();
        BddHandle x = BddHandle::variable(remaining.top_index());
        BddHandle rest = remaining.then_child();
        // A variable above both tops occurs in neither bound, so it needs no branching.
        if (top < lower.top_level() && top < upper.top_level())
            return run(lower, upper, rest, bdd_and(accumulator, x));

        // (lower, upper) and (NOT upper, NOT lower) have the same answers up
        // to complement: one of them stands for both in the memo.
        bool swapped = bdd_not(upper).node() < lower.node();
        BddHandle l = swapped ? bdd_not(upper) : lower;
        BddHandle u = swapped ? bdd_not(lower) : upper;
        Key key{l.node(), u.node(), remaining.node()};
        auto found = memo_.find(key);
        if (found != memo_.end()) {
            const BddHandle& r = found->second;
            // The entry may come from the complemented pair, so only the set of dropped variables
            // is reused and the caller's own bounds are quantified again.
            Result hit;
            hit.lower = bdd_exist_abstract(lower, r);
            hit.upper = bdd_univ_abstract(upper, r);
            hit.abstracted = r;
            hit.size = bdd_vector_support_size({hit.lower, hit.upper});
            return hit;
        }

        Result best = run(lower, upper, rest, accumulator);
        BddHandle a1 = bdd_exist_abstract(lower, x);
        BddHandle b1 = bdd_univ_abstract(upper, x);
        if (bdd_leq(a1, b1)) {
            Result dropped = run(a1, b1, rest, accumulator);
            // The smaller joint support wins. At equal size, dropping x must give strictly fewer
            // shared nodes, or keeping it stands.
            bool wins =
                dropped.size < best.size ||
                (dropped.size == best.size && bdd_sharing_size({dropped.lower, dropped.upper}) <
                                                  bdd_sharing_size({best.lower, best.upper}));
            if (wins) {
                best = dropped;
                best.abstracted = bdd_and(dropped.abstracted, x);
            }
        }
        keep_.push_back(l);
        keep_.push_back(u);
        keep_.push_back(remaining);
        memo_.emplace(key, best.abstracted);
        return best;
    }

private:
    using Key = std::tuple<int, int, int>;
    struct KeyHash {
        size_t operator()(const Key& k) const
        {
            size_t h = static_cast<size_t>(std::get<0>(k));
            h = h * 1000003u ^ static_cast<size_t>(std::get<1>(k));
            return h * 1000003u ^ static_cast<size_t>(std::get<2>(k));
        }
    };
    std::unordered_map<Key, BddHandle, KeyHash> memo_;
    // Keeps the nodes of the keys alive so that their numbers stay theirs.
    std::vector<BddHandle> keep_;
};

}  // namespace

// A zero lower bound admits constant zero and a one upper bound constant one, so neither needs the
// search, which can branch twice per variable.
void brel_min_support(BddHandle& lower, BddHandle& upper)
{
    if (lower.is_zero()) {
        upper = lower;
        return;
    }
    if (upper.is_one()) {
        lower = upper;
        return;
    }
    BddHandle candidates = bdd_vector_support({lower, upper});
    MinSupport search;
    MinSupport::Result r = search.run(lower, upper, candidates, BddHandle::constant(true));
    lower = r.lower;
    upper = r.upper;
}

// The relation is used as it stands: other output variables in it can end up in the function. The
// record's cost is not touched.
void brel_quick_solve(BrelSolver& solver, BrelRelation& record, unsigned i)
{
    const BddHandle& r = record.relation;
    // The function depends only on the relation and the output.
    auto [entry, fresh] = solver.quick_solutions.try_emplace(memo_key(r, i));
    if (!fresh) {
        record.functions[i] = entry->second.result;
        return;
    }
    BddHandle f;
    if (r.is_one()) {
        f = r;
    } else {
        const BddHandle& y = record.variables->outputs[i];
        BddHandle ry = bdd_cofactor(r, y);
        BddHandle rn = bdd_cofactor(r, bdd_not(y));
        if (solver.params.minimizer != 0) {
            // Where exactly one output value is allowed, ry equals that value; elsewhere the
            // minimiser is free.
            BddHandle care = bdd_xor(ry, rn);
            f = solver.params.minimizer == 1 ? bdd_li_compaction(ry, care)
                                             : bdd_constrain(ry, care);
        } else {
            // The output must be 1 where only 1 is allowed and may be 1 wherever 1 is allowed. For
            // R = NOT y OR a, ry = a and rn = 1, so lower = 0 and upper = a.
            BddHandle lower = bdd_and_not(ry, rn);
            BddHandle upper = ry;
            if (solver.params.support_reduction == 2)
                brel_min_support(lower, upper);
            else if (solver.params.support_reduction == 1)
                brel_reduce_support(lower, upper);
            f = solver.callbacks.interval_minimizer(solver.manager, lower, upper,
                                                    solver.callbacks.user_data);
        }
    }
    entry->second = {r, f};
    record.functions[i] = f;
}

// Tests that the conjunction of all y_i XNOR f_i implies the relation. A missing function returns
// 0 silently; a mismatch is also printed.
int BrelCheckSolution(const BrelRelation& record)
{
    BddHandle solution = BddHandle::constant(true);
    const std::vector<BddHandle>& outputs = record.variables->outputs;
    for (size_t i = 0; i < outputs.size(); ++i) {
        if (record.functions[i].is_empty())
            return 0;
        solution = bdd_and(solution, bdd_xnor(outputs[i], record.functions[i]));
    }
    if (bdd_leq(solution, record.relation))
        return 1;
    fputs("\nBrelCheckSolution failed:\nCharacteristic function:\n", stderr);
    bdd_print_cover(stderr, record.relation);
    fputs("\nCharacteristic function of the solution:\n", stderr);
    bdd_print_cover(stderr, solution);
    fflush(stderr);
    return 0;
}
