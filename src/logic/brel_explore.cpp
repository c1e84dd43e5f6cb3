// Exploration of sub-relations: evaluation of a relation's output-by-output
// candidate, splitting at a conflict vertex, the best-first queues and the
// depth-first recursion.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "boolean/bdd_operations.h"
#include "logic/brel_internal.h"

using namespace kxbdd;

namespace {

void trace_text(const BrelSolver& solver, const char* text)
{
    if (solver.params.trace == 1)
        fputs(text, stdout);
}

// The element owns its cost through a raw pointer and has no destructor that frees it, so this has
// to run before an element is dropped. The release also nulls the pointer.
void free_element(BrelSolver& solver, BrelQueueElement& element)
{
    solver.release(element.cost);
}

// The value in the label is the one the output keeps at the vertex in that child: 0 for the child
// that lost y = 1 there, 1 for the other.
void write_dot_edge(const BrelSolver& solver, const BrelRelation& parent, const BrelRelation& child,
                    const BddHandle& vertex, unsigned output, int value)
{
    FILE* dot = solver.params.dot_file;
    if (!dot)
        return;
    fprintf(dot, " %hd -> %hd [label=\"%s-%u-%d\"];\n", static_cast<short>(parent.relation.node()),
            static_cast<short>(child.relation.node()), brel_factored_text(vertex).c_str(), output,
            value);
}

// A limit of -1 means none. The clock moves in whole seconds times 1000, so a limit of 1500 is
// first exceeded at a reading of 2000 after the start.
bool timed_out(const BrelSolver& solver)
{
    return solver.params.max_cpu_time != -1.0 &&
           brel_now_ms() - solver.start_time > solver.params.max_cpu_time;
}

// Splits the element's relation at its conflict set and offers the result.
void process_element(BrelSolver& solver, BrelRelation& root, const BrelQueueElement& element,
                     bool greedy)
{
    // The greedy passes record their solutions with g as the target. When a store is in use they
    // go there and g stays without a cost; brel_record_solution then just frees it. Either way g
    // is consumed and must not be used afterwards.
    if (greedy && solver.params.greedy_each != 0) {
        BrelRelation* g = brel_relation_derive(root, element.relation);
        brel_greedy_all(solver, *g);
        brel_record_solution(solver, g, root);
    }
    // Works on a derived record, so the solution root already holds survives unless
    // brel_record_solution accepts the new one.
    BrelRelation* d = brel_relation_derive(root, element.relation);
    d->depth = element.depth;
    double depth = 0.0;
    brel_split(solver, *d, element.conflicts, &depth);
    brel_record_solution(solver, d, root);
    // The handle kept as the value holds the node alive, so its number, which is the key, cannot
    // come to mean another relation.
    if (solver.callbacks.symmetry)
        solver.explored_relations.emplace(element.relation.node(), element.relation);
}

}  // namespace

// Solves every output by itself from its projection, ignoring how the outputs depend on each
// other. The combined vector may therefore break the relation. If it does not, it is the solution;
// otherwise the relation is queued or split at once, depending on breadth_first.
void brel_evaluate(BrelSolver& solver, BrelRelation& record, double* depth)
{
    if (depth)
        *depth = 1.0;
    const BddHandle r = record.relation;
    const unsigned n = record.output_count();
    BrelRelation* t = brel_relation_derive(record, BddHandle());
    for (unsigned i = 0; i < n; ++i) {
        t->relation = brel_project(solver, *t, i, r);
        brel_quick_solve(solver, *t, i);
    }
    // The loop used this field for the projections. Pricing and brel_enqueue below need the full
    // relation back in it.
    t->relation = r;
    t->cost = solver.price(*t);

    // With more than 10 variables a candidate has to be strictly cheaper than the bound to go on.
    // With 10 or fewer, say 6 inputs and 4 outputs, it goes on whatever it costs.
    if (!(record.variable_count() <= 10 || solver.compare(t->cost, solver.best_cost()) < 0)) {
        brel_clear_solution(solver, record);
        brel_relation_free(solver, t, true);
        return;
    }
    BddHandle conflicts = brel_conflict_vertices(r, *record.variables, t->functions);
    if (conflicts.is_zero()) {
        if (solver.params.stats == 1 && solver.params.stats_file)
            fprintf(solver.params.stats_file, "0.0000 %f\n", *t->cost);
        if (solver.params.trace == 1)
            brel_trace_functions(solver, "\nSolution cost %f:\n", *t);
        // Moves the cost from t to the record, so freeing t at the end does not release it a
        // second time.
        brel_take_solution(solver, record, *t);
    } else if (solver.params.breadth_first != 0) {
        if (solver.params.trace == 1)
            brel_trace_functions(solver, "\nImcomp Solution cost %f:\n", *t);
        // The relation waits in the queue, so the record returns without a cost and the caller
        // sees no solution yet.
        brel_clear_solution(solver, record);
        brel_enqueue(solver, *t, conflicts);
    } else {
        // A leaf has depth 1 and a split adds 1 to its deeper child; two leaf children give 2.
        double below = 0.0;
        brel_split(solver, record, conflicts, &below);
        if (depth)
            *depth = below + 1.0;
        if (record.cost && solver.compare(t->cost, solver.best_cost()) < 0)
            solver.set_best(record.cost);
    }
    brel_relation_free(solver, t, true);
}

int brel_choose_split(BrelSolver& solver, const BrelRelation& record, const BddHandle& conflicts,
                      BddHandle& vertex)
{
    const BrelVariables& vars = *record.variables;
    // Leaves only input vertices. If the outputs were already quantified out, this changes
    // nothing.
    BddHandle x = bdd_exist_abstract(conflicts, vars.output_cube);
    if (solver.params.vertex_choice == 0) {
        // The cube may leave inputs open; each of those is set to 1 to get a single vertex. With
        // inputs a, b, c the cube b' becomes a b' c. The binary search needs the support indices
        // in ascending order.
        vertex = bdd_largest_cube(x);
        std::vector<unsigned> in_cube = vertex.support_indices();
        for (const BddHandle& input : vars.inputs)
            if (!std::binary_search(in_cube.begin(), in_cube.end(), input.top_index()))
                vertex = bdd_and(vertex, input);
    } else if (solver.params.vertex_choice == 1) {
        BddCube cube;
        bdd_first_cube(x, cube);
        vertex = BddHandle::constant(true);
        // An input the cube does not fix to 1 becomes 0, open ones and indices past its end
        // included. The vertex still lies inside the cube and so is a conflicting one.
        for (const BddHandle& input : vars.inputs) {
            unsigned index = input.top_index();
            bool one = index < cube.size() && cube[index] == 1;
            vertex = bdd_and(vertex, one ? input : bdd_not(input));
        }
    } else {
        // Any other choice keeps the whole conflict set, so the split acts on all conflicting
        // vertices together.
        vertex = x;
    }
    // The output vectors the relation allows at the vertex, with the inputs quantified out.
    BddHandle allowed = bdd_exist_abstract(bdd_and(record.relation, vertex), vars.input_cube);
    const unsigned n = record.output_count();
    // An output is free when both of its values occur among the allowed vectors. With 01 and 11
    // allowed, the first output is free and the second is fixed at 1. An empty set implies
    // everything, so it leaves no output free.
    auto is_free = [&](unsigned k) {
        const BddHandle& y = vars.outputs[k];
        return !bdd_leq(allowed, y) && !bdd_leq(allowed, bdd_not(y));
    };
    // This check has to come before the random choice, whose loop ends only when it hits a free
    // output.
    bool any = false;
    for (unsigned k = 0; k < n && !any; ++k)
        any = is_free(k);
    if (!any)
        return -1;
    if (solver.params.random_output == 0) {
        for (unsigned k = 0; k < n; ++k)
            if (is_free(k))
                return static_cast<int>(k);
    }
    // Draws until a free output comes up. The shift drops the low bits, which repeat with short
    // periods in a generator modulo 2^32. From state 1 the next state is 1103527590, and with
    // three outputs 4310654 % 3 picks output 2.
    for (;;) {
        solver.random_state = solver.random_state * 1103515245u + 12345u;
        unsigned k = (solver.random_state >> 8) % n;
        if (is_free(k))
            return static_cast<int>(k);
    }
}

void brel_split(BrelSolver& solver, BrelRelation& record, const BddHandle& conflicts, double* depth)
{
    BddHandle vertex;
    int chosen = brel_choose_split(solver, record, conflicts, vertex);
    // From here on the record holds a solution only if a child supplies one; with no free output
    // it returns empty.
    brel_clear_solution(solver, record);
    if (chosen < 0)
        return;
    const unsigned i = static_cast<unsigned>(chosen);
    const BddHandle& r = record.relation;
    const BddHandle& y = record.variables->outputs[i];
    // r0 loses the vectors with y = 1 at the vertex and r1 those with y = 0; all other vertices
    // stay as they were. If 00 and 11 are allowed there and the first output is split, r0 keeps 00
    // and r1 keeps 11.
    BddHandle r0 = bdd_and(r, bdd_not(bdd_and(vertex, y)));
    BddHandle r1 = bdd_and(r, bdd_not(bdd_and(vertex, bdd_not(y))));
    // A free output has both values at the vertex, so each half must lose something. That strict
    // shrinking is what makes the recursion end. A violation is reported, but the split goes on.
    if (r0 == r || r1 == r)
        brel_report_inconsistency("mall rotllito\n");

    // Mind the crossing: a holds r1, where the output is 1 at the vertex, and b holds r0.
    BrelRelation* a = brel_relation_derive(record, r1);
    BrelRelation* b = brel_relation_derive(record, r0);
    bool evaluate_a = true;
    bool evaluate_b = true;
    if (solver.callbacks.symmetry) {
        // Outputs are taken as their own canonical form: only a child that
        // the other includes is left out.
        if (bdd_leq(a->relation, b->relation))
            evaluate_a = false;
        else if (bdd_leq(b->relation, a->relation))
            evaluate_b = false;
    }
    // Functions that fit a child solve the original problem only if the child lies within the root
    // relation.
    if (!bdd_leq(b->relation, solver.root_relation))
        brel_report_inconsistency("ERROR\n");
    if (!bdd_leq(a->relation, solver.root_relation))
        brel_report_inconsistency("ERROR\n");
    write_dot_edge(solver, record, *b, vertex, i, 0);
    write_dot_edge(solver, record, *a, vertex, i, 1);

    double da = 0.0;
    double db = 0.0;
    // a is explored first, so a bound set during that work already applies to b.
    if (evaluate_a)
        brel_evaluate(solver, *a, &da);
    if (evaluate_b)
        brel_evaluate(solver, *b, &db);
    if (depth)
        *depth = std::max({*depth, da, db});

    // On equal costs b wins. When neither child has a cost, for example because both were only
    // queued, the record stays without a solution.
    if (a->cost && b->cost) {
        if (solver.compare(b->cost, a->cost) > 0)
            brel_take_solution(solver, record, *a);
        else
            brel_take_solution(solver, record, *b);
    } else if (a->cost) {
        brel_take_solution(solver, record, *a);
    } else if (b->cost) {
        brel_take_solution(solver, record, *b);
    }
    // The chosen child has already handed its cost over, so this releases only a cost that was not
    // taken.
    brel_relation_free(solver, a, true);
    brel_relation_free(solver, b, true);
}

void brel_enqueue(BrelSolver& solver, BrelRelation& record, const BddHandle& conflicts)
{
    // Drops a candidate costlier than the bound; one of equal cost is still filed.
    if (solver.compare(record.cost, solver.best_cost()) > 0) {
        solver.release(record.cost);
        return;
    }
    // During level rounds new elements go to the queue that is not being emptied, so a round
    // handles just the elements it started with. Otherwise queue 0 takes them.
    std::list<BrelQueueElement>& queue =
        solver.level_rounds_running ? solver.queues[1 - solver.current_queue] : solver.queues[0];
    BrelQueueElement element;
    element.relation = record.relation;
    element.conflicts = conflicts;
    element.cost = record.cost;
    // The element owns the cost now; without this, freeing the record would release it too.
    record.cost = nullptr;
    element.depth = record.depth + 1.0;
    solver.deepest = std::max(solver.deepest, element.depth);
    // Dividing by 2^n turns the share of vertices into the share of the whole space: conflicts at
    // a quarter of the vertices with two outputs give 0.25 / 4 = 0.0625.
    element.key =
        std::ldexp(bdd_count_minterm(conflicts, 0), -static_cast<int>(record.output_count()));
    if (solver.params.stats == 1 && solver.params.stats_file)
        fprintf(solver.params.stats_file, "%f %f\n", element.key,
                element.cost ? *element.cost : 0.0);

    // Keeps the queue in ascending key order, smallest conflict first. An equal key goes behind
    // those already there, so ties leave in order of arrival.
    auto position = std::find_if(queue.begin(), queue.end(),
                                 [&](const BrelQueueElement& e) { return e.key > element.key; });
    if (solver.params.trace == 1)
        printf(" position %d\n", static_cast<int>(std::distance(queue.begin(), position)));
    auto inserted = queue.insert(position, std::move(element));

    // The length is tested after the insertion, so with a limit of 5 the fifth element causes one
    // to be shed and four remain. Level rounds skip this and trim once at their end.
    if (!solver.level_rounds_running &&
        queue.size() >= static_cast<size_t>(std::max(solver.params.max_queue_length, 0))) {
        auto shed = inserted;
        auto next = std::next(inserted);
        // The choice is only between the new element and the one right behind it, not the end of
        // the queue: the follower goes if it costs more, otherwise the new one does.
        if (next != queue.end() && solver.compare(next->cost, inserted->cost) > 0)
            shed = next;
        if (solver.params.stats == 1 && solver.params.stats_drop_file)
            fprintf(solver.params.stats_drop_file, "%f %f\n", shed->key,
                    shed->cost ? *shed->cost : 0.0);
        trace_text(solver, "dfil");
        free_element(solver, *shed);
        queue.erase(shed);
    }
}

// Runs in stages that share the bound and the queues: optional greedy solutions, evaluation of the
// root, optional level rounds, then the best-first loop until the queues are empty or a limit is
// reached. Whatever is still queued is released at the end.
void brel_explore(BrelSolver& solver, BrelRelation& root)
{
    solver.start_time = brel_now_ms();
    if (solver.params.trace == 1)
        printf("\t BR: %s\n", brel_factored_text(root.relation).c_str());
    // Coming first, the greedy solutions can set a bound that prunes the evaluation below.
    if (solver.params.greedy_mode != 0)
        brel_greedy_all(solver, root);

    // brel_evaluate clears or replaces the solution of the record it gets, so a separate seed
    // protects a greedy solution in root. The seed's solution replaces it only when strictly
    // cheaper.
    BrelRelation* seed = brel_relation_derive(root, root.relation);
    seed->depth = 0.0;
    brel_evaluate(solver, *seed, nullptr);
    if (seed->cost && solver.compare(seed->cost, root.cost) < 0) {
        brel_take_solution(solver, root, *seed);
        solver.set_best(root.cost);
    }
    brel_relation_free(solver, seed, true);

    if (solver.params.level_rounds > 0) {
        solver.level_rounds_running = true;
        // Each round empties one queue while its splits fill the other, then the two swap roles.
        // Elements here are not tested against the bound and do not count as explored.
        for (int round = 0; round < solver.params.level_rounds; ++round) {
            std::list<BrelQueueElement>& queue = solver.queues[solver.current_queue];
            if (queue.empty() && solver.queues[1 - solver.current_queue].empty())
                break;
            while (!queue.empty()) {
                BrelQueueElement element = std::move(queue.front());
                queue.pop_front();
                process_element(solver, root, element, false);
                free_element(solver, element);
            }
            solver.current_queue = 1 - solver.current_queue;
        }
        solver.level_rounds_running = false;
        // After the last swap this is the queue the final round filled. It is cut from the back,
        // so the elements with the largest conflict share go first.
        std::list<BrelQueueElement>& queue = solver.queues[solver.current_queue];
        size_t limit = static_cast<size_t>(std::max(solver.params.max_queue_length, 0));
        while (!queue.empty() && queue.size() >= limit) {
            free_element(solver, queue.back());
            queue.pop_back();
        }
    }

    const double max_explored = solver.params.max_explored;
    bool stop = false;
    // After level rounds the current queue may be queue 1, while new elements now go to queue 0.
    // The inner loop empties the first, and the outer loop then comes back for the other.
    while ((!solver.queues[0].empty() || !solver.queues[1].empty()) &&
           solver.explored < max_explored && !stop) {
        std::list<BrelQueueElement>& queue = solver.queues[solver.current_queue];
        while (!queue.empty() && solver.explored < max_explored && !stop) {
            BrelQueueElement element = std::move(queue.front());
            queue.pop_front();
            if (solver.params.trace == 1)
                printf("U: %hd %hd\n", static_cast<short>(element.relation.node()),
                       static_cast<short>(element.conflicts.node()));
            // The bound may have dropped since the element was filed, so its cost is tested again.
            // An equal cost is still processed.
            if (solver.compare(element.cost, solver.best_cost()) > 0) {
                ++solver.skipped;
            } else {
                // A relation that was already processed is passed over without adding to the
                // explored count.
                if (!(solver.callbacks.symmetry &&
                      solver.explored_relations.count(element.relation.node()))) {
                    process_element(solver, root, element, true);
                    solver.explored += 1.0;
                }
                // The time is looked at only between elements, so a long split runs to its end
                // before the limit takes effect.
                if (timed_out(solver))
                    stop = true;
            }
            free_element(solver, element);
        }
        // Queue 0 is where brel_enqueue files elements outside the level rounds.
        solver.current_queue = 0;
        trace_text(solver, "---------------------\n");
    }
    // A limit may have left elements behind. Clearing the list would not release the costs they
    // own, so that is done first.
    for (std::list<BrelQueueElement>& queue : solver.queues) {
        for (BrelQueueElement& element : queue)
            free_element(solver, element);
        queue.clear();
    }
    if (solver.params.trace == 1) {
        printf(" cached BRs: %d\n", static_cast<int>(solver.skipped));
        printf("maxdepth %f nsols: %f Final Time:%s\n", solver.deepest, solver.explored,
               brel_elapsed_text(solver).c_str());
    }
}
