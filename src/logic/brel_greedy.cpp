// Greedy solutions, their improvement pass, the solution store and the final
// choice by exact cost.
#include <algorithm>
#include <cstdio>
#include <numeric>
#include <set>
#include <vector>

#include "boolean/bdd_operations.h"
#include "logic/brel_internal.h"

using namespace kxbdd;

void brel_greedy_all(BrelSolver& solver, BrelRelation& record)
{
    const unsigned n = record.output_count();
    if (solver.params.greedy_mode >= 2) {
        brel_greedy_largest_first(solver, record);
        return;
    }
    for (unsigned k = 0; k < n; ++k)
        brel_greedy_rotated(solver, record, k);
}

void brel_greedy_rotated(BrelSolver& solver, BrelRelation& record, unsigned k)
{
    const unsigned n = record.output_count();
    const std::vector<BddHandle>& outputs = record.variables->outputs;
    BrelRelation* t = brel_relation_derive(record, BddHandle());
    // The relation restricted to the functions chosen so far, R AND (y XNOR
    // f) over the chosen outputs, in two forms: `fixed`, each chosen
    // function substituted for its output (quantifying the output out of the
    // restriction gives the same), which is all the projections need; and
    // `restricted` itself, whose node counts choose the constant of an
    // output that is free everywhere, conjoined only then.
    BddHandle fixed = record.relation;
    BddHandle restricted = record.relation;
    std::vector<unsigned> pending;  // chosen outputs not yet in `restricted`
    for (unsigned j = 0; j < n; ++j) {
        unsigned i = (k + j) % n;
        t->relation = brel_project(solver, *t, i, fixed);
        brel_quick_solve(solver, *t, i);
        if (t->relation.is_one()) {
            // Free everywhere: the constant that leaves the larger relation.
            for (unsigned p : pending)
                restricted = bdd_and(restricted, bdd_xnor(outputs[p], t->functions[p]));
            pending.clear();
            BddHandle c1 = bdd_and(restricted, outputs[i]);
            BddHandle c0 = bdd_and(restricted, bdd_not(outputs[i]));
            const bool one = bdd_node_count(c1) > bdd_node_count(c0);
            t->functions[i] = BddHandle::constant(one);
            restricted = one ? c1 : c0;
            fixed = bdd_cofactor(fixed, one ? outputs[i] : bdd_not(outputs[i]));
        } else if (j + 1 < n) {
            pending.push_back(i);
            fixed = bdd_compose(fixed, t->functions[i], outputs[i].top_index());
        }
        // After the last output nothing is restricted: it would not be used.
    }
    fixed = BddHandle();
    restricted = BddHandle();
    if (solver.params.greedy_improve != 0)
        brel_improve(solver, *t, solver.root_relation, t->functions);
    t->relation = record.relation;
    t->cost = solver.price(*t);
    brel_record_solution(solver, t, record);
}

void brel_greedy_largest_first(BrelSolver& solver, BrelRelation& record)
{
    const unsigned n = record.output_count();
    const std::vector<BddHandle>& outputs = record.variables->outputs;
    BrelRelation* t = brel_relation_derive(record, BddHandle());
    BddHandle c = record.relation;
    std::vector<char> done(n, 0);
    for (unsigned round = 0; round < n; ++round) {
        int largest = -1;
        unsigned largest_size = 0;
        for (unsigned i = 0; i < n; ++i) {
            if (done[i])
                continue;
            t->relation = brel_project(solver, *t, i, c);
            brel_quick_solve(solver, *t, i);
            unsigned size = bdd_node_count(t->functions[i]);
            if (largest < 0 || size > largest_size) {
                largest = static_cast<int>(i);
                largest_size = size;
            }
        }
        done[largest] = 1;
        c = bdd_and(c, bdd_xnor(outputs[largest], t->functions[largest]));
    }
    t->relation = record.relation;
    t->cost = solver.price(*t);
    brel_record_solution(solver, t, record);
}

std::vector<unsigned> brel_improvement_order(const std::vector<unsigned>& sizes)
{
    std::vector<unsigned> order(sizes.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&](unsigned a, unsigned b) { return sizes[a] < sizes[b]; });
    std::reverse(order.begin(), order.end());
    std::erase_if(order, [&](unsigned j) { return sizes[j] <= 1; });
    return order;
}

void brel_improve(BrelSolver& solver, BrelRelation& work, const BddHandle& root_relation,
                  std::vector<BddHandle>& functions)
{
    // The pass depends on the root relation and the functions alone.
    const bool remembered = root_relation == solver.root_relation;
    if (remembered) {
        if (const std::vector<BddHandle>* known = solver.find_improvement(functions)) {
            functions = *known;
            return;
        }
    }
    const std::vector<BddHandle> given = functions;
    const std::vector<BddHandle>& outputs = work.variables->outputs;
    const unsigned n = static_cast<unsigned>(outputs.size());
    std::vector<unsigned> sizes(n);
    for (unsigned i = 0; i < n; ++i)
        sizes[i] = bdd_node_count(functions[i]);
    BddHandle saved = work.relation;
    for (unsigned j : brel_improvement_order(sizes)) {
        work.relation = remembered ? solver.fixed_projection(*work.variables, j, functions)
                                   : brel_fix_others(root_relation, *work.variables, j, functions);
        BddHandle kept = work.functions[j];
        brel_quick_solve(solver, work, j);
        functions[j] = work.functions[j];
        if (&functions != &work.functions)
            work.functions[j] = kept;
    }
    work.relation = saved;
    if (remembered)
        solver.keep_improvement(given, functions);
}

void brel_record_solution(BrelSolver& solver, BrelRelation* solution, BrelRelation& target)
{
    if (!solution->cost) {
        brel_relation_free(solver, solution, true);
        return;
    }
    if (solver.params.stats == 1 && solver.params.stats_file)
        fprintf(solver.params.stats_file, "0.00000 %f\n", *solution->cost);
    if (solver.params.trace == 1)
        printf("sol: %f %f nsols: %f Final Time:%s\n", *solution->cost, solution->depth,
               solver.explored, brel_elapsed_text(solver).c_str());
    if (solver.compare(solution->cost, solver.best_cost()) > 0) {
        brel_relation_free(solver, solution, true);
        return;
    }
    if (solver.params.stored_solutions <= 0) {
        brel_take_solution(solver, target, *solution);
        solver.set_best(target.cost);
        brel_relation_free(solver, solution, true);
        return;
    }
    auto position =
        std::find_if(solver.store.begin(), solver.store.end(), [&](const BrelRelation* stored) {
            return solver.compare(solution->cost, stored->cost) <= 0;
        });
    solver.store.insert(position, solution);
    while (solver.store.size() > static_cast<size_t>(solver.params.stored_solutions)) {
        brel_relation_free(solver, solver.store.back(), true);
        solver.store.pop_back();
    }
    solver.set_best(solver.store.front()->cost);
}

bool brel_choose_by_exact_cost(BrelSolver& solver, BrelRelation& root)
{
    const unsigned n = root.output_count();
    const BrelCallbacks& c = solver.callbacks;
    double* best = nullptr;
    bool solved = false;
    // The exact cost depends on the functions alone, and a cost equal to
    // the best never replaces it: functions priced before (the greedy
    // passes store many solutions more than once) change nothing, and are
    // not priced again. The handles kept hold their nodes.
    std::set<std::vector<int>> priced;
    std::vector<std::vector<BddHandle>> kept;
    auto first_time = [&](const std::vector<BddHandle>& functions) {
        std::vector<int> nodes;
        nodes.reserve(functions.size());
        for (const BddHandle& f : functions)
            nodes.push_back(f.node());
        if (!priced.insert(std::move(nodes)).second)
            return false;
        kept.push_back(functions);
        return true;
    };
    if (root.cost) {
        solver.release(root.cost);
        first_time(root.functions);
        best = c.exact_cost(solver.manager, root.functions.data(), n, c.user_data);
        solved = true;
    }
    while (!solver.store.empty()) {
        BrelRelation* stored = solver.store.front();
        solver.store.pop_front();
        if (!first_time(stored->functions)) {
            brel_relation_free(solver, stored, true);
            continue;
        }
        double* exact = c.exact_cost(solver.manager, stored->functions.data(), n, c.user_data);
        if (c.compare_exact_costs(exact, best, c.user_data) < 0) {
            root.functions = stored->functions;
            solved = true;
            if (best)
                c.release_exact_cost(best, c.user_data);
            best = exact;
        } else if (exact) {
            c.release_exact_cost(exact, c.user_data);
        }
        brel_relation_free(solver, stored, true);
    }
    solver.release(root.cost);
    if (best)
        c.release_exact_cost(best, c.user_data);
    return solved;
}
