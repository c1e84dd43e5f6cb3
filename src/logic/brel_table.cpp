// The best-first exploration of small relations on truth tables. A relation
// of at most eight inputs is a table of output vectors: slice y (bit i of y
// the value of output i) holds the input vertices where y is allowed, bit x
// of the slice for the vertex whose bit j is the value of input j. Every
// step of the BDD exploration (projections, the quick solver with its
// support reduction and irredundant cover, greedy solutions, improvement,
// conflicts, splits and the queue) is computed here on the tables; the
// functions come back as the same BDDs, since both paths compute the same
// functions, and the cost callbacks see them in the same order.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <list>
#include <optional>
#include <unordered_map>
#include <vector>

#include "boolean/bdd_operations.h"
#include "logic/brel_internal.h"
#include "logic/brel_table_bits.h"
#include "logic/brel_table_memo.h"
#include "logic/brel_table_nodes.h"

using namespace kxbdd;

namespace {

constexpr unsigned kMaxInputs = 8;
constexpr unsigned kMaxOutputs = 10;

// The value of the caller's exploration cost, or none for its null (the
// worst cost).
using Cost = std::optional<double>;

const double* cost_pointer(const Cost& cost)
{
    return cost ? &*cost : nullptr;
}

// One slice per output vector.
template <typename Bits>
struct TableRecordOf {
    std::vector<Bits> relation;
    std::vector<Bits> functions;
    bool has_functions = false;  // the root may hold none
    Cost cost;                   // set exactly when the record holds a solution
    double depth = 0.0;
};

// Per output, the vertices where a relation allows it the value 1 and 0.
template <typename Bits>
struct ProjectionsOf {
    std::array<Bits, kMaxOutputs> ones{}, zeros{};
};

template <typename Bits>
struct TableElementOf {
    std::vector<Bits> relation;
    ProjectionsOf<Bits> projections;  // of the relation, from its evaluation
    Cost cost;
    std::vector<Bits> conflicts;
    double key = 0.0;
    double depth = 0.0;
};

std::vector<unsigned> levels_of(const std::vector<BddHandle>& variables)
{
    std::vector<unsigned> levels;
    for (const BddHandle& v : variables)
        levels.push_back(v.top_level());
    return levels;
}

struct VectorHash {
    template <typename Bits>
    size_t operator()(const std::vector<Bits>& v) const
    {
        size_t h = v.size();
        for (Bits w : v)
            h = h * 1000003u ^ bits_hash(w);
        return h;
    }
};

template <typename Bits>
class TableExplorer {
public:
    using Table = std::vector<Bits>;
    using TableRecord = TableRecordOf<Bits>;
    using TableElement = TableElementOf<Bits>;
    using Projections = ProjectionsOf<Bits>;

    TableExplorer(BrelSolver& solver, const BrelRelation& root)
        : solver_(solver),
          vars_(*root.variables),
          counter_(levels_of(root.variables->inputs), levels_of(root.variables->outputs)),
          improved_(static_cast<unsigned>(root.variables->outputs.size()))
    {
        k_ = static_cast<unsigned>(vars_.inputs.size());
        n_ = static_cast<unsigned>(vars_.outputs.size());
        all_ = bits_all<Bits>(k_);
        root_relation_ = table_of(root.relation);
    }

    void explore(BrelRelation& root);

private:
    // Tables and functions.
    Table table_of(const BddHandle& relation) const;
    void fill(const BddHandle& f, Bits x_cube, unsigned y_fixed, unsigned y_values,
              Table& table) const;
    Bits exists_input(Bits f, unsigned j) const
    {
        const Bits m = bits_input_mask<Bits>(j);
        const unsigned s = 1u << j;
        Bits hi = f & m, lo = f & ~m;
        Bits e = (hi >> s) | (lo << s) | f;
        return e & all_;
    }
    Bits forall_input(Bits f, unsigned j) const { return ~exists_input(~f & all_, j) & all_; }
    Bits cofactor(Bits f, unsigned j, bool value) const
    {
        const Bits m = bits_input_mask<Bits>(j);
        const unsigned s = 1u << j;
        Bits part = value ? (f & m) : (f & ~m);
        return (value ? (part | (part >> s)) : (part | (part << s))) & all_;
    }
    bool depends(Bits f, unsigned j) const { return cofactor(f, j, true) != cofactor(f, j, false); }
    Bits isop(Bits lower, Bits upper);
    const BddHandle& bdd_of(Bits f);
    // bdd_node_count of the function, remembered.
    unsigned node_count(Bits f);

    // Whether the slices of the open outputs differ in the given output's
    // bit somewhere.
    static bool reads_output(const Table& r, unsigned open, unsigned bit)
    {
        const unsigned others = open & ~bit;
        for (unsigned y = others;; y = (y - 1) & others) {
            if (r[y] != r[y | bit])
                return true;
            if (y == 0)
                return false;
        }
    }

    // The steps of the exploration.
    // The slices of output i at 0 and at 1 come in runs of 2^i.
    void project(const Table& r, unsigned i, Bits& one, Bits& zero) const
    {
        one = zero = 0;
        const size_t run = size_t{1} << i;
        for (size_t base = 0; base < r.size(); base += 2 * run) {
            for (size_t y = base; y < base + run; ++y)
                zero |= r[y];
            for (size_t y = base + run; y < base + 2 * run; ++y)
                one |= r[y];
        }
    }
    // Every output's: the outputs folded away from the top one down.
    void project_all(const Table& r, Projections& p);
    Bits quick_solve(Bits one, Bits zero);
    void agreement(const std::vector<Bits>& functions, unsigned skip, Table& out) const;
    Table conflicts_of(const Table& r, const std::vector<Bits>& functions);
    Cost price(const TableRecord& record);
    // The caller's comparison: -1, 0 or 1, none the worst.
    int compare(const Cost& a, const Cost& b) const
    {
        return solver_.compare(cost_pointer(a), cost_pointer(b));
    }
    Cost best() const
    {
        const double* best = solver_.best_cost();
        return best ? Cost(*best) : std::nullopt;
    }
    static void clear_solution(TableRecord& record)
    {
        record.cost.reset();
        record.has_functions = false;
    }
    static void take_solution(TableRecord& target, TableRecord& source)
    {
        target.cost = source.cost;
        source.cost.reset();
        target.functions = source.functions;
        target.has_functions = source.has_functions;
    }
    TableRecord derive(const TableRecord& parent, Table relation) const
    {
        TableRecord record;
        record.relation = std::move(relation);
        record.functions.assign(n_, 0u);
        record.depth = parent.depth;
        return record;
    }

    void greedy_all(const Table& relation, const Projections& p, TableRecord& target);
    void greedy_rotated(const Table& relation, const Projections& p, TableRecord& target,
                        unsigned k);
    void improve(std::vector<Bits>& functions);
    void record_solution(TableRecord solution, TableRecord& target);
    void evaluate(TableRecord& record, double* depth);
    int choose_split(const TableRecord& record, const Table& conflicts, unsigned& vertex);
    void split(TableRecord& record, const Table& conflicts, double* depth);
    void enqueue(TableRecord& record, const Projections& p, Table conflicts);
    void process_element(TableRecord& root, TableElement& element);

    BrelSolver& solver_;
    const BrelVariables& vars_;
    unsigned k_ = 0;
    unsigned n_ = 0;
    Bits all_ = 0;
    Table root_relation_;

    std::unordered_map<Bits, BddHandle, BitsHash> bdds_;
    std::unordered_map<Bits, unsigned, BitsHash> node_counts_;
    PairMemo<Bits> quick_;
    std::unordered_map<Bits, unsigned, BitsHash> largest_vertex_;
    TableNodeCounter<Bits> counter_;
    std::vector<unsigned> level_x_, level_y_;           // points in the variable order
    Table greedy_relation_, greedy_one_, greedy_zero_;  // work tables of a greedy pass
    Table fixed_values_, project_work_;
    Table agreement_;
    VectorMemo<Bits> improved_;
    std::vector<Bits> improving_;  // the functions given to the pass
    std::vector<unsigned> sizes_;
    std::unordered_map<std::vector<Bits>, Cost, VectorHash> costs_;
    // Solved records, cheapest first, newest first among equal costs.
    std::list<TableRecord> store_;
    std::list<TableElement> queue_;
};

// The position of a BDD variable among the inputs or outputs.
int position_of(const std::vector<BddHandle>& variables, unsigned index)
{
    for (size_t p = 0; p < variables.size(); ++p)
        if (variables[p].top_index() == index)
            return static_cast<int>(p);
    return -1;
}

template <typename Bits>
typename TableExplorer<Bits>::Table TableExplorer<Bits>::table_of(const BddHandle& relation) const
{
    Table table(size_t{1} << n_, 0u);
    fill(relation, all_, 0u, 0u, table);
    return table;
}

// Every satisfying assignment lies on exactly one path: each path's input
// cube goes into the slices of the output vectors it leaves open.
template <typename Bits>
void TableExplorer<Bits>::fill(const BddHandle& f, Bits x_cube, unsigned y_fixed, unsigned y_values,
                               Table& table) const
{
    if (f.is_zero() || x_cube == 0)
        return;
    if (f.is_one()) {
        const unsigned open = ((1u << n_) - 1u) & ~y_fixed;
        unsigned sub = open;
        for (;;) {
            table[y_values | sub] |= x_cube;
            if (sub == 0)
                break;
            sub = (sub - 1) & open;
        }
        return;
    }
    const unsigned index = f.top_index();
    const BddHandle x = BddHandle::variable(index);
    const BddHandle high = bdd_cofactor(f, x);
    const BddHandle low = bdd_cofactor(f, bdd_not(x));
    const int input = position_of(vars_.inputs, index);
    if (input >= 0) {
        const Bits m = bits_input_mask<Bits>(input);
        fill(high, x_cube & m, y_fixed, y_values, table);
        fill(low, x_cube & ~m, y_fixed, y_values, table);
        return;
    }
    const unsigned bit = 1u << position_of(vars_.outputs, index);
    fill(high, x_cube, y_fixed | bit, y_values | bit, table);
    fill(low, x_cube, y_fixed | bit, y_values, table);
}

// The recursion of bdd_isop, its top variable the first input either bound
// depends on.
template <typename Bits>
Bits TableExplorer<Bits>::isop(Bits lower, Bits upper)
{
    if (lower == 0)
        return 0;
    if (upper == all_)
        return all_;
    unsigned j = 0;
    while (j < k_ && !depends(lower, j) && !depends(upper, j))
        ++j;
    Bits l1 = cofactor(lower, j, true), l0 = cofactor(lower, j, false);
    Bits u1 = cofactor(upper, j, true), u0 = cofactor(upper, j, false);
    Bits r0 = isop(l0 & ~u1, u0);
    Bits r1 = isop(l1 & ~u0, u1);
    Bits rest = (l0 & ~r0) | (l1 & ~r1);
    Bits shared = isop(rest & all_, u0 & u1);
    const Bits m = bits_input_mask<Bits>(j);
    return ((r1 & m) | (r0 & ~m) | shared) & all_;
}

template <typename Bits>
const BddHandle& TableExplorer<Bits>::bdd_of(Bits f)
{
    auto [entry, fresh] = bdds_.try_emplace(f);
    if (fresh) {
        if (f == 0 || f == all_) {
            entry->second = BddHandle::constant(f != 0);
        } else {
            unsigned j = 0;
            while (!depends(f, j))
                ++j;
            // Copies: the table may grow while the cofactors are built.
            BddHandle high = bdd_of(cofactor(f, j, true));
            BddHandle low = bdd_of(cofactor(f, j, false));
            BddHandle result = bdd_ite(vars_.inputs[j], high, low);
            bdds_[f] = result;
            return bdds_[f];
        }
    }
    return entry->second;
}

template <typename Bits>
void TableExplorer<Bits>::project_all(const Table& r, Projections& p)
{
    Table& work = project_work_;
    work = r;
    for (size_t size = r.size(), i = n_; i-- > 0; size /= 2) {
        const size_t half = size / 2;
        Bits zero = 0, one = 0;
        for (size_t y = 0; y < half; ++y) {
            zero |= work[y];
            one |= work[y + half];
            work[y] |= work[y + half];
        }
        p.ones[i] = one;
        p.zeros[i] = zero;
    }
}

template <typename Bits>
unsigned TableExplorer<Bits>::node_count(Bits f)
{
    auto [entry, fresh] = node_counts_.try_emplace(f, 0u);
    if (fresh)
        entry->second = bdd_node_count(bdd_of(f));
    return entry->second;
}

template <typename Bits>
Bits TableExplorer<Bits>::quick_solve(Bits one, Bits zero)
{
    if (const Bits* known = quick_.find(one, zero))
        return *known;
    Bits f;
    if (one == all_ && zero == all_) {
        f = all_;
    } else {
        Bits lower = one & ~zero;
        Bits upper = one;
        if (upper == all_) {
            lower = upper;
        } else {
            // The support of the lower bound as it was at the start.
            std::vector<unsigned> support;
            for (unsigned j = 0; j < k_; ++j)
                if (depends(lower, j))
                    support.push_back(j);
            for (unsigned j : support) {
                Bits a = exists_input(lower, j);
                Bits b = forall_input(upper, j);
                if ((a & ~b) == 0) {
                    lower = a;
                    upper = b;
                }
            }
        }
        f = isop(lower, upper);
    }
    quick_.insert(one, zero, f);
    return f;
}

// Per output vector y the vertices where every function but the skipped
// one takes its value in y, built output by output.
template <typename Bits>
void TableExplorer<Bits>::agreement(const std::vector<Bits>& functions, unsigned skip,
                                    Table& out) const
{
    out.assign(size_t{1} << n_, all_);
    for (unsigned i = 0; i < n_; ++i) {
        const size_t run = size_t{1} << i;
        const Bits f = i == skip ? all_ : functions[i];
        const Bits low = i == skip ? all_ : ~f & all_;
        // The entries below 2^i are set; spread them over bit i.
        for (size_t y = 0; y < run; ++y) {
            out[y + run] = out[y] & f;
            out[y] &= low;
        }
    }
}

template <typename Bits>
typename TableExplorer<Bits>::Table TableExplorer<Bits>::conflicts_of(
    const Table& r, const std::vector<Bits>& functions)
{
    agreement(functions, n_, agreement_);
    Table c(r.size());
    for (size_t y = 0; y < r.size(); ++y)
        c[y] = ~r[y] & agreement_[y] & all_;
    return c;
}

// The caller's cost is released once its value is read.
template <typename Bits>
Cost TableExplorer<Bits>::price(const TableRecord& record)
{
    auto call = [&] {
        std::vector<BddHandle> functions;
        functions.reserve(n_);
        for (Bits f : record.functions)
            functions.push_back(bdd_of(f));
        double* given = solver_.callbacks.cost(solver_.manager, functions.data(), n_,
                                               solver_.callbacks.user_data);
        const Cost cost = given ? Cost(*given) : std::nullopt;
        solver_.release(given);
        return cost;
    };
    if (!solver_.memoise_costs)
        return call();
    auto [entry, fresh] = costs_.try_emplace(record.functions);
    if (fresh)
        entry->second = call();
    return entry->second;
}

template <typename Bits>
void TableExplorer<Bits>::greedy_all(const Table& relation, const Projections& p,
                                     TableRecord& target)
{
    for (unsigned k = 0; k < n_; ++k)
        greedy_rotated(relation, p, target, k);
}

// The solutions go to the store, or to the target without one; their
// relation is never read again.
template <typename Bits>
void TableExplorer<Bits>::greedy_rotated(const Table& relation, const Projections& p,
                                         TableRecord& target, unsigned k)
{
    TableRecord t = derive(target, Table());
    // The relation with each output chosen so far fixed to its function and
    // folded away: slice y (no bit of a fixed output set) holds the vertices
    // where y, with the fixed outputs at their functions' values there, is
    // allowed. Projections and restrictions on the other outputs are those
    // of the relation restricted to the fixed functions. The first output's
    // projection is the relation's own; each fold makes the next one's.
    Table& folded = greedy_relation_;
    folded.resize(relation.size());
    const Table* current = &relation;
    const unsigned every = (1u << n_) - 1u;
    unsigned open = every;
    Bits one = p.ones[k], zero = p.zeros[k];
    for (unsigned j = 0; j < n_; ++j) {
        const unsigned i = (k + j) % n_;
        const unsigned bit = 1u << i;
        const Table& r = *current;
        t.functions[i] = quick_solve(one, zero);
        if (one == all_ && zero == all_ && !reads_output(r, open, bit)) {
            // The relation is y_i AND H or NOT y_i AND H, H the same
            // function without y_i: their node counts are equal, and a tie
            // keeps the constant false.
            t.functions[i] = 0u;
        } else if (one == all_ && zero == all_) {
            // Both values everywhere: the one whose restricted relation has
            // more nodes. Entry z of the fixed values (z within the fixed
            // outputs) holds the vertices where their functions take z.
            const unsigned fixed = every & ~open;
            Table& values = fixed_values_;
            values.resize(relation.size());
            values[0] = all_;
            for (unsigned rest = fixed, made = 0; rest; rest &= rest - 1) {
                const unsigned l = static_cast<unsigned>(std::countr_zero(rest));
                const Bits f = t.functions[l], low = ~f & all_;
                for (unsigned z = made;; z = (z - 1) & made) {
                    values[z | (1u << l)] = values[z] & f;
                    values[z] &= low;
                    if (z == 0)
                        break;
                }
                made |= 1u << l;
            }
            greedy_one_.assign(relation.size(), 0u);
            greedy_zero_.assign(relation.size(), 0u);
            for (unsigned y = 0; y <= every; ++y)
                (y & bit ? greedy_one_ : greedy_zero_)[y] = r[y & open] & values[y & fixed];
            const auto [ones, zeros] = counter_.count_both(greedy_one_, greedy_zero_);
            t.functions[i] = ones > zeros ? all_ : 0u;
        }
        if (j + 1 < n_) {
            const Bits f = t.functions[i], low = ~f & all_;
            const unsigned next = 1u << ((k + j + 1) % n_);
            open &= ~bit;
            one = zero = 0;
            for (unsigned y = open;; y = (y - 1) & open) {
                const Bits v = (r[y] & low) | (r[y | bit] & f);
                folded[y] = v;
                (y & next ? one : zero) |= v;
                if (y == 0)
                    break;
            }
            current = &folded;
        }
    }
    t.has_functions = true;
    if (solver_.params.greedy_improve != 0)
        improve(t.functions);
    t.cost = price(t);
    record_solution(std::move(t), target);
}

template <typename Bits>
void TableExplorer<Bits>::improve(std::vector<Bits>& functions)
{
    if (const Bits* known = improved_.find(functions.data())) {
        std::copy(known, known + n_, functions.begin());
        return;
    }
    improving_ = functions;
    sizes_.resize(n_);
    for (unsigned i = 0; i < n_; ++i)
        sizes_[i] = node_count(functions[i]);
    for (unsigned j : brel_improvement_order(sizes_)) {
        // The projection on output j of the root restricted to the others.
        agreement(functions, j, agreement_);
        for (size_t y = 0; y < agreement_.size(); ++y)
            agreement_[y] &= root_relation_[y];
        Bits one, zero;
        project(agreement_, j, one, zero);
        functions[j] = quick_solve(one, zero);
    }
    improved_.insert(improving_.data(), functions.data());
}

template <typename Bits>
void TableExplorer<Bits>::record_solution(TableRecord solution, TableRecord& target)
{
    if (!solution.cost || compare(solution.cost, best()) > 0)
        return;
    if (solver_.params.stored_solutions <= 0) {
        take_solution(target, solution);
        solver_.set_best(cost_pointer(target.cost));
        return;
    }
    auto position = std::find_if(store_.begin(), store_.end(), [&](const TableRecord& stored) {
        return compare(solution.cost, stored.cost) <= 0;
    });
    store_.insert(position, std::move(solution));
    while (store_.size() > static_cast<size_t>(solver_.params.stored_solutions))
        store_.pop_back();
    solver_.set_best(cost_pointer(store_.front().cost));
}

template <typename Bits>
void TableExplorer<Bits>::evaluate(TableRecord& record, double* depth)
{
    if (depth)
        *depth = 1.0;
    TableRecord t = derive(record, Table());
    Projections p;
    project_all(record.relation, p);
    for (unsigned i = 0; i < n_; ++i)
        t.functions[i] = quick_solve(p.ones[i], p.zeros[i]);
    t.has_functions = true;
    t.cost = price(t);
    if (!(k_ + n_ <= 10 || compare(t.cost, best()) < 0)) {
        clear_solution(record);
        return;
    }
    Table conflicts = conflicts_of(record.relation, t.functions);
    if (std::all_of(conflicts.begin(), conflicts.end(), [](Bits v) { return v == 0; })) {
        take_solution(record, t);
    } else {
        clear_solution(record);
        // The record's relation is not read again.
        t.relation = std::move(record.relation);
        enqueue(t, p, std::move(conflicts));
    }
}

// The vertex of bdd_largest_cube of the conflicting vertices, completed
// with 1s, and the first output free there.
template <typename Bits>
int TableExplorer<Bits>::choose_split(const TableRecord& record, const Table& conflicts,
                                      unsigned& vertex)
{
    Bits x = 0;
    for (Bits v : conflicts)
        x |= v;
    auto [entry, fresh] = largest_vertex_.try_emplace(x);
    if (fresh) {
        BddHandle cube = bdd_largest_cube(bdd_of(x));
        unsigned v = 0;
        for (unsigned j = 0; j < k_; ++j) {
            BddHandle negative = bdd_cofactor(cube, bdd_not(vars_.inputs[j]));
            // Outside the cube's support the input is set to 1.
            if (negative.is_zero() || negative == cube)
                v |= 1u << j;
        }
        entry->second = v;
    }
    vertex = entry->second;
    bool with_one[kMaxOutputs] = {}, with_zero[kMaxOutputs] = {};
    for (unsigned y = 0; y < record.relation.size(); ++y) {
        if (!((record.relation[y] >> vertex) & 1))
            continue;
        for (unsigned i = 0; i < n_; ++i)
            ((y >> i) & 1 ? with_one : with_zero)[i] = true;
    }
    for (unsigned i = 0; i < n_; ++i)
        if (with_one[i] && with_zero[i])
            return static_cast<int>(i);
    return -1;
}

template <typename Bits>
void TableExplorer<Bits>::split(TableRecord& record, const Table& conflicts, double* depth)
{
    unsigned vertex = 0;
    int chosen = choose_split(record, conflicts, vertex);
    clear_solution(record);
    if (chosen < 0)
        return;
    const unsigned i = static_cast<unsigned>(chosen);
    const Table& r = record.relation;
    Table r0 = r, r1 = r;
    const Bits bit = Bits{1} << vertex;
    for (unsigned y = 0; y < r.size(); ++y)
        ((y >> i) & 1 ? r0 : r1)[y] &= ~bit;
    if (r0 == r || r1 == r)
        brel_report_inconsistency("mall rotllito\n");
    TableRecord a = derive(record, std::move(r1));
    TableRecord b = derive(record, std::move(r0));
    double da = 0.0, db = 0.0;
    evaluate(a, &da);
    evaluate(b, &db);
    if (depth)
        *depth = std::max({*depth, da, db});
    if (a.cost && b.cost) {
        if (compare(b.cost, a.cost) > 0)
            take_solution(record, a);
        else
            take_solution(record, b);
    } else if (a.cost) {
        take_solution(record, a);
    } else if (b.cost) {
        take_solution(record, b);
    }
}

template <typename Bits>
void TableExplorer<Bits>::enqueue(TableRecord& record, const Projections& p, Table conflicts)
{
    if (compare(record.cost, best()) > 0) {
        record.cost.reset();
        return;
    }
    TableElement element;
    element.relation = std::move(record.relation);
    element.projections = p;
    element.cost = record.cost;
    record.cost.reset();
    element.depth = record.depth + 1.0;
    solver_.deepest = std::max(solver_.deepest, element.depth);
    // The fraction of all points: each slice covers 2^k of the 2^(k+n).
    unsigned count = 0;
    for (Bits v : conflicts)
        count += bits_popcount(v);
    element.key = std::ldexp(static_cast<double>(count), -static_cast<int>(k_ + n_));
    element.conflicts = std::move(conflicts);
    auto position = std::find_if(queue_.begin(), queue_.end(),
                                 [&](const TableElement& e) { return e.key > element.key; });
    auto inserted = queue_.insert(position, std::move(element));
    if (queue_.size() >= static_cast<size_t>(std::max(solver_.params.max_queue_length, 0))) {
        auto shed = inserted;
        auto next = std::next(inserted);
        if (next != queue_.end() && compare(next->cost, inserted->cost) > 0)
            shed = next;
        queue_.erase(shed);
    }
}

template <typename Bits>
void TableExplorer<Bits>::process_element(TableRecord& root, TableElement& element)
{
    if (solver_.params.greedy_each != 0) {
        TableRecord g = derive(root, Table());
        greedy_all(element.relation, element.projections, g);
        record_solution(std::move(g), root);
    }
    TableRecord d = derive(root, std::move(element.relation));
    d.depth = element.depth;
    double depth = 0.0;
    split(d, element.conflicts, &depth);
    record_solution(std::move(d), root);
}

template <typename Bits>
void TableExplorer<Bits>::explore(BrelRelation& root)
{
    solver_.start_time = brel_now_ms();
    TableRecord top;
    top.relation = root_relation_;
    top.functions.assign(n_, 0u);
    top.depth = root.depth;
    if (solver_.params.greedy_mode != 0) {
        Projections p;
        project_all(top.relation, p);
        greedy_all(top.relation, p, top);
    }

    TableRecord seed = derive(top, top.relation);
    seed.depth = 0.0;
    evaluate(seed, nullptr);
    if (seed.cost && compare(seed.cost, top.cost) < 0) {
        take_solution(top, seed);
        solver_.set_best(cost_pointer(top.cost));
    }

    const double max_explored = solver_.params.max_explored;
    bool stop = false;
    while (!queue_.empty() && solver_.explored < max_explored && !stop) {
        TableElement element = std::move(queue_.front());
        queue_.pop_front();
        if (compare(element.cost, best()) > 0) {
            ++solver_.skipped;
        } else {
            process_element(top, element);
            solver_.explored += 1.0;
            if (solver_.params.max_cpu_time != -1.0 &&
                brel_now_ms() - solver_.start_time > solver_.params.max_cpu_time)
                stop = true;
        }
    }
    queue_.clear();

    // Back to the BDD records: the root and the store in order, their costs
    // fresh copies.
    auto functions_of = [&](const TableRecord& record) {
        std::vector<BddHandle> functions;
        for (Bits f : record.functions)
            functions.push_back(bdd_of(f));
        return functions;
    };
    auto copy_of = [](const Cost& cost) { return cost ? brel_new_cost(*cost) : nullptr; };
    if (top.has_functions)
        root.functions = functions_of(top);
    solver_.release(root.cost);
    root.cost = copy_of(top.cost);
    for (const TableRecord& stored : store_) {
        BrelRelation* record = brel_relation_derive(root, root.relation);
        record->functions = functions_of(stored);
        record->cost = copy_of(stored.cost);
        record->depth = stored.depth;
        solver_.store.push_back(record);
    }
    store_.clear();
}

}  // namespace

bool brel_table_applies(const BrelSolver& solver, const BrelRelation& root)
{
    const BrelParams& p = solver.params;
    const BrelVariables& vars = *root.variables;
    if (p.table_path == 0 || vars.inputs.size() > kMaxInputs || vars.outputs.size() < 2 ||
        vars.outputs.size() > kMaxOutputs)
        return false;
    // The paths of the BDD exploration that the tables do not follow.
    if (p.breadth_first == 0 || p.greedy_mode >= 2 || p.level_rounds > 0 || p.minimizer != 0 ||
        p.support_reduction != 1 || p.trace != 0 || p.stats != 0 || p.dot_file ||
        p.vertex_choice != 0 || p.random_output != 0 || solver.callbacks.symmetry ||
        solver.callbacks.interval_minimizer != brel_default_interval_minimizer ||
        !solver.store.empty())
        return false;
    // The tables keep costs as values and hand them back as fresh copies,
    // which only the plain release frees.
    if (solver.callbacks.release_cost != brel_default_release_cost)
        return false;
    // Inputs in the variable order of their indices, as the tables take them.
    for (size_t j = 1; j < vars.inputs.size(); ++j)
        if (vars.inputs[j].top_level() < vars.inputs[j - 1].top_level())
            return false;
    return true;
}

void brel_explore_table(BrelSolver& solver, BrelRelation& root)
{
    const size_t inputs = root.variables->inputs.size();
    if (inputs <= 6)
        TableExplorer<uint64_t>(solver, root).explore(root);
    else if (inputs == 7)
        TableExplorer<BrelWideBits>(solver, root).explore(root);
    else
        TableExplorer<BrelWord256>(solver, root).explore(root);
}
