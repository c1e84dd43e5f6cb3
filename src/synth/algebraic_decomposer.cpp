// Algebraic decomposition through kernels and algebraic division.
#include "synth/algebraic_decomposer.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <new>
#include <utility>

#include "logic/bdd_conversions.h"
#include "logic/cover_families.h"
#include "model/stg_check.h"
#include "runtime/fnv_hash.h"
#include "runtime/verbosity.h"
#include "sis/lifecycle.h"
#include "synth/decomposition_helpers.h"
#include "synth/decomposition_task_base.h"

namespace {

// A constant or a single literal.
bool trivial(const BddHandle& f)
{
    return f.is_constant() || is_literal(f);
}

bool constant_function(const SisNode* node)
{
    const node_function_t kind = node_function(node);
    return kind == NODE_0 || kind == NODE_1;
}

// The join of the literals whose flag equals `in_b`; AND from one, OR from zero.
BddHandle join_part(const std::vector<BddHandle>& literals, const std::vector<bool>& bits,
                    bool in_b, bool is_and)
{
    // The start value is neutral for the join, so an empty part yields 1 for AND and 0 for OR.
    BddHandle out = BddHandle::constant(is_and);
    for (size_t i = 0; i < literals.size(); ++i)
        if (bits[i] == in_b)
            out = is_and ? bdd_and(out, literals[i]) : bdd_or(out, literals[i]);
    return out;
}

}  // namespace

// Operand order counts here as it does in operator==, so the two orders of one AND or OR must be
// made equal before a record is hashed.
uint32_t algebraic_record_hash(const AlgebraicRecord& r)
{
    uint32_t seed = fnv1a_word(static_cast<uint32_t>(r.kind));
    seed = hash_combine(seed, kxbdd::bdd_hash(r.g));
    return hash_combine(seed, kxbdd::bdd_hash(r.h));
}

size_t AlgebraicRecordHash::operator()(const AlgebraicRecord& r) const
{
    return algebraic_record_hash(r);
}

// Gives the state just before the first wanted one, so that stepping visits each unordered split
// once. For n = 4 the start is 0110 and the steps are 1001, 0101, 0011, 1110, 1101, 1011, 0111:
// 2^(n-1) - 1 = 7 splits.
std::vector<bool> first_bipartition(size_t n)
{
    std::vector<bool> bits(n, false);
    if (n < 2)
        return bits;
    const size_t k = n / 2;
    if (n % 2 == 1) {
        // The last set of size k; the next step begins size k + 1. For n = 5 that is 00011, then
        // 11100, since sets of 2 are the complements of sets of 3.
        for (size_t i = k + 1; i <= 2 * k; ++i)
            bits[i] = true;
    } else {
        // Half-size sets complement each other, so only those holding the last item are visited.
        // This is the last set without it: 001110 for n = 6, followed by 110001.
        for (size_t i = k - 1; i <= 2 * k - 2; ++i)
            bits[i] = true;
    }
    return bits;
}

bool next_bipartition(std::vector<bool>& bits)
{
    const size_t n = bits.size();
    size_t a = 0;
    while (a < n && !bits[a])
        ++a;
    // The all-false state given for fewer than two items ends here, as these have no split.
    if (a == n)
        return false;
    size_t b = a;
    while (b < n && bits[b])
        ++b;
    // Keeps the size: the top bit of the lowest run moves up to b and the other b - a - 1 bits
    // drop to the bottom. From 0110, a = 1 and b = 3 give 1001.
    if (b < n) {
        bits[b] = true;
        for (size_t i = a; i < b; ++i)
            bits[i] = false;
        for (size_t i = 0; i + 2 <= b - a; ++i)
            bits[i] = true;
        return true;
    }
    // The run reaches the end, so the sets of n - a items are used up. Size n is refused because
    // part A would be empty.
    const size_t size = (n - a) + 1;
    if (size >= n)
        return false;
    for (size_t i = 0; i < n; ++i)
        bits[i] = i < size;
    return true;
}

// decompose assembles the same text as its sort key, so a change of wording must be made in both
// places.
std::string algebraic_record_to_string(const AlgebraicRecord& r, DecompositionTaskBase& task)
{
    switch (r.kind) {
        case ALG_AND:
            return "AND(" + task.function_to_text(r.g) + ", " + task.function_to_text(r.h) + ")";
        case ALG_OR:
            return "OR(" + task.function_to_text(r.g) + ", " + task.function_to_text(r.h) + ")";
        case ALG_COLLAPSED:
            return "COLLAPSED($1=" + task.function_to_text(r.g) + " in " +
                   task.function_to_text(r.h) + ")";
        default:
            return "";
    }
}

AlgebraicDecomposer::AlgebraicDecomposer(DecompositionTaskBase& task, const BddHandle* variable,
                                         uint32_t max_divisions)
    : task_(&task),
      new_signal_variable_(variable),
      max_divisions_(max_divisions),
      records(8),
      divisions(8)
{
    records.max_load_factor(1.0f);
    divisions.max_load_factor(1.0f);
    const StgNet& net = task_->model();
    // Each node's position must equal its signal's index, on which bdd_to_node relies; node_to_bdd
    // finds the signal again by the name.
    for (uint32_t i = 0; i < net.dummies_begin; ++i) {
        NodePtr node = node_alloc();
        node->name = util_strsav(net.signals[i]->name);
        signal_nodes_.push_back(std::move(node));
    }
}

AlgebraicDecomposer::~AlgebraicDecomposer()
{
    // These nodes are the fanins of what bdd_to_node returns, so they must outlive those nodes.
    for (NodePtr& node : signal_nodes_)
        node_free(node);
}

NodePtr AlgebraicDecomposer::bdd_to_node(const BddHandle& f)
{
    CubeList cover(0);
    std::vector<Signal*> signals;
    task_->function_to_cover(f, cover, signals);
    std::vector<SisNode*> fanins;
    for (const Signal* s : signals) {
        // The functions divided here name STG signals only.
        assert(!task_->is_new_signal(s) && s->index < signal_nodes_.size());
        fanins.push_back(signal_nodes_[s->index].get());
    }
    FamilyPtr family = cover_to_espresso(cover);
    return node_from_cover(fanins, *family);
}

BddHandle AlgebraicDecomposer::node_to_bdd(const SisNode* node)
{
    // Constants are answered first, as they have no fanins to map to variables.
    const node_function_t kind = node_function(node);
    if (kind == NODE_0)
        return BddHandle::constant(false);
    if (kind == NODE_1)
        return BddHandle::constant(true);
    std::vector<BddHandle> variables;
    for (int i = 0; i < node_num_fanin(node); ++i) {
        const Signal* s = find_signal(task_->model(), node_name(node_get_fanin(node, i)));
        assert(s != nullptr);
        variables.push_back(task_->signal_variable(s));
    }
    // Espresso keeps its cube layout in global state, so it must be set to this node's fanin count
    // before the function is converted.
    define_cube_size(node_num_fanin(node));
    return cover_to_bdd(espresso_to_cover(*node_get_function(node)), variables);
}

// Works in two passes: divisors of f are gathered with their quotients and remainders, then
// combine turns each into records. Both collections are emptied before returning, so every call
// starts with the full division limit.
std::vector<AlgebraicRecord> AlgebraicDecomposer::decompose(const BddHandle& f)
{
    print_verbose(
        6, [&] { return "\n\nAlgebraic decomposition called on:\n" + task_->function_to_text(f); });
    if (!cube_case(f)) {
        NodePtr node = bdd_to_node(f);
        // add_division divides this node whatever part is being explored, so it must stay set and
        // alive until exploration ends.
        function_node = node.get();
        try {
            if (!has_division(f))
                explore_node(function_node);
        } catch (const std::bad_alloc&) {
            // Out of memory while exploring: keep the divisions found so far.
        }
        function_node = nullptr;
        node_free(node);
    }
    for (const BddHandle& d : division_order) {
        const DivisionEntry& e = divisions.at(d);
        print_verbose(6, [&] {
            return "\nD=" + task_->function_to_text(d) + "\nQ1=" + task_->function_to_text(e.q1) +
                   "\nQ0=" + task_->function_to_text(e.q0) + "\nR=" + task_->function_to_text(e.r);
        });
        combine(d, e);
    }
    // The entries hold quotients of this f alone; left in place, they would make has_division skip
    // divisors of the next function.
    divisions = decltype(divisions)(8);
    divisions.max_load_factor(1.0f);
    division_order.clear();

    // Ordered by text, ties (none expected) in the order found. Records
    // share operands: each function's text is made once.
    std::unordered_map<int, std::string> texts;
    // References into an unordered_map survive a rehash, so the texts of g and h can be used
    // together in one expression.
    auto text_of = [&](const BddHandle& f) -> const std::string& {
        auto it = texts.find(f.node());
        if (it == texts.end())
            it = texts.emplace(f.node(), task_->function_to_text(f)).first;
        return it->second;
    };
    std::vector<std::pair<std::string, size_t>> keys;
    for (size_t i = 0; i < record_order.size(); ++i) {
        const AlgebraicRecord& r = record_order[i];
        const char* head = r.kind == ALG_AND ? "AND(" : r.kind == ALG_OR ? "OR(" : "COLLAPSED($1=";
        const char* middle = r.kind == ALG_COLLAPSED ? " in " : ", ";
        keys.emplace_back(head + text_of(r.g) + middle + text_of(r.h) + ")", i);
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<AlgebraicRecord> out;
    out.reserve(keys.size());
    for (const auto& key : keys)
        out.push_back(record_order[key.second]);
    records = decltype(records)(8);
    records.max_load_factor(1.0f);
    record_order.clear();
    return out;
}

bool AlgebraicDecomposer::cube_case(const BddHandle& f)
{
    if (trivial(f))
        return true;
    std::vector<BddHandle> literals;
    bool is_and = true;
    if (!bdd_cube_literals(f, literals)) {
        // A sum of literals is recognised by its complement being a cube: for a + b that is a'b',
        // whose literals are complemented back to a and b.
        if (!bdd_cube_literals(bdd_not(f), literals))
            return false;
        for (BddHandle& l : literals)
            l = bdd_not(l);
        is_and = false;
    }
    std::vector<bool> bits = first_bipartition(literals.size());
    // The limit counts splits: 9 literals have 255, all tried under the default 500, while 10 have
    // 511 and are cut short.
    for (uint32_t used = 0; used < max_divisions_ && next_bipartition(bits); ++used) {
        BddHandle a = join_part(literals, bits, false, is_and);
        BddHandle b = join_part(literals, bits, true, is_and);
        // A product is stored as B·A and a sum as B·1 + A, so combine turns them into AND(B, A)
        // and OR(B, A) like any other division.
        DivisionEntry e =
            is_and ? DivisionEntry{BddHandle::constant(false), a, BddHandle::constant(false)}
                   : DivisionEntry{BddHandle::constant(false), BddHandle::constant(true), a};
        if (divisions.emplace(b, std::move(e)).second)
            division_order.push_back(b);
    }
    return true;
}

void AlgebraicDecomposer::explore_node(const SisNode* node)
{
    if (divisions_full() || node_num_literal(node) < 2)
        return;
    if (node_num_cube(node) < 2) {
        explore_cube(node);
        return;
    }
    // A kernel other than the node itself needs two cubes that share a literal and each keep
    // another, as in ab + ac, hence at least 4 literals.
    if (node_num_literal(node) > 3) {
        // Kernels are gathered before any is divided, because add_division leads back to
        // explore_node and would start one kernel generation inside another.
        std::vector<NodePtr> kernels;
        node_kernel_gen(
            node,
            [](NodePtr kernel, NodePtr co_kernel, void* user) {
                // keep_nontrivial_kernel: a kernel with co-kernel 1 is the node itself.
                if (node_function(co_kernel.get()) != NODE_1)
                    static_cast<std::vector<NodePtr>*>(user)->push_back(std::move(kernel));
                node_free(kernel);
                node_free(co_kernel);
            },
            &kernels);
        for (NodePtr& kernel : kernels) {
            add_division(kernel.get());
            node_free(kernel);
        }
    }
    explore_cubes(node);
}

void AlgebraicDecomposer::explore_cube(const SisNode* node)
{
    const BddHandle b = node_to_bdd(node);
    if (trivial(b))
        return;
    std::vector<BddHandle> literals;
    bdd_cube_literals(b, literals);
    std::vector<bool> bits = first_bipartition(literals.size());
    while (!divisions_full() && next_bipartition(bits)) {
        // Splits are unordered, so both halves are offered: abc split by 110 gives ab and c, of
        // which add_division refuses the literal c.
        for (bool in_b : {true, false}) {
            NodePtr part = bdd_to_node(join_part(literals, bits, in_b, true));
            add_division(part.get());
            node_free(part);
        }
    }
}

void AlgebraicDecomposer::explore_cubes(const SisNode* node)
{
    if (node_num_cube(node) < 2 || divisions_full())
        return;
    const SetFamily& f = *node_get_function(node);
    std::vector<NodePtr> cubes;
    for (int i = 0; i < f.count(); ++i) {
        NodePtr cube = node_constant(1);
        for (int j = 0; j < node_num_fanin(node); ++j) {
            const int code = f.value(i, j);
            // Any other code means that the cube does not depend on this fanin, so it contributes
            // no literal.
            if (code != SIS_VALUE_0 && code != SIS_VALUE_1)
                continue;
            NodePtr literal = node_literal(node_get_fanin(node, j), code == SIS_VALUE_1 ? 1 : 0);
            cube = node_and(cube.get(), literal.get());
        }
        cubes.push_back(std::move(cube));
    }
    // Every split of the cubes offers two partial sums: ab + c + d split by 110 gives ab + c and
    // d.
    std::vector<bool> bits = first_bipartition(cubes.size());
    while (!divisions_full() && next_bipartition(bits)) {
        NodePtr a = node_constant(0), bn = node_constant(0);
        for (size_t i = 0; i < cubes.size(); ++i) {
            NodePtr& part = bits[i] ? bn : a;
            part = node_or(part.get(), cubes[i].get());
        }
        add_division(a.get());
        add_division(bn.get());
    }
    for (NodePtr& cube : cubes)
        node_free(cube);
}

// Divides twice: f = D·q1 + r1, then r1 = D'·q0 + r. For f = ac + bc + a'b'e and D = a + b, q1 = c
// and r1 = a'b'e; dividing that by a'b' gives q0 = e and r = 0.
void AlgebraicDecomposer::add_division(const SisNode* d)
{
    if (divisions_full() || constant_function(d))
        return;
    const BddHandle key = node_to_bdd(d);
    if (trivial(key) || has_division(key))
        return;
    NodePtr r1;
    NodePtr q = node_div(function_node, d, &r1);
    NodePtr complement, q0, r;
    BddHandle q0_bdd = BddHandle::constant(false);
    // When r1 is zero the second division is skipped: q0 stays zero and r1 itself is the final
    // remainder.
    const SisNode* remainder = r1.get();
    if (node_function(r1.get()) != NODE_0) {
        complement = node_not(d);
        q0 = node_div(r1.get(), complement.get(), &r);
        q0_bdd = node_to_bdd(q0.get());
        remainder = r.get();
    }
    const BddHandle q1_bdd = node_to_bdd(q.get());
    const BddHandle r_bdd = node_to_bdd(remainder);
    // Stored before the recursion, so that has_division stops a return to the same divisor.
    divisions.emplace(key, DivisionEntry{q0_bdd, q1_bdd, r_bdd});
    division_order.push_back(key);
    try_explore(q.get(), q1_bdd);
    try_explore(remainder, r_bdd);
    if (q0)
        try_explore(q0.get(), q0_bdd);
    // Freed only after the explorations that read them; r, q0 and complement are still empty if
    // the second division was skipped.
    node_free(q);
    node_free(r1);
    node_free(r);
    node_free(q0);
    node_free(complement);
}

// Exploration deepens only through add_division, which must store a new key each time, so
// max_divisions_ bounds the recursion.
void AlgebraicDecomposer::try_explore(const SisNode* node, const BddHandle& f)
{
    if (!has_division(f))
        explore_node(node);
}

// Drops the zero terms of D·q1 + D'·q0 + r and records the groupings that remain. Useless results,
// such as D = f with q1 = 1, are left to the add methods to refuse.
void AlgebraicDecomposer::combine(const BddHandle& d, const DivisionEntry& e)
{
    const BddHandle& q0 = e.q0;
    const BddHandle& q1 = e.q1;
    const BddHandle& r = e.r;
    const BddHandle& x = *new_signal_variable_;
    const BddHandle not_d = bdd_not(d);
    if (r.is_zero() && q0.is_zero()) {
        add_binary_record(ALG_AND, d, q1);
    } else if (r.is_zero() && q1.is_zero()) {
        add_binary_record(ALG_AND, not_d, q0);
    } else if (r.is_zero()) {
        // With D = a + b, q1 = c and q0 = e this gives OR((a + b)c, a'b'e), and `$1` = a + b in
        // $1·c + $1'·e.
        add_binary_record(ALG_OR, bdd_and(d, q1), bdd_and(not_d, q0));
        add_collapsed_record(d, bdd_ite(x, q1, q0));
    } else if (q0.is_zero()) {
        add_binary_record(ALG_OR, bdd_and(d, q1), r);
        add_collapsed_record(d, bdd_or(bdd_and(x, q1), r));
    } else if (q1.is_zero()) {
        add_binary_record(ALG_OR, bdd_and(not_d, q0), r);
        // Here `$1` stands for the complement of D, so h uses it uncomplemented.
        add_collapsed_record(not_d, bdd_or(bdd_and(x, q0), r));
    } else {
        // Any one of the three terms can be set apart from the other two, hence three OR records.
        const BddHandle dq1 = bdd_and(d, q1);
        const BddHandle ndq0 = bdd_and(not_d, q0);
        add_collapsed_record(d, bdd_or(bdd_ite(x, q1, q0), r));
        add_binary_record(ALG_OR, bdd_or(dq1, ndq0), r);
        add_binary_record(ALG_OR, dq1, bdd_or(ndq0, r));
        add_binary_record(ALG_OR, ndq0, bdd_or(dq1, r));
    }
}

void AlgebraicDecomposer::add_binary_record(uint32_t kind, BddHandle g, BddHandle h)
{
    if (g == h || g == bdd_not(h) || g.is_constant() || h.is_constant())
        return;
    // AND and OR commute, so ordering the operands makes both orders one record.
    if (kxbdd::bdd_canonical_less(h, g))
        std::swap(g, h);
    insert_record(AlgebraicRecord{kind, std::move(g), std::move(h)});
}

void AlgebraicDecomposer::add_collapsed_record(const BddHandle& g, const BddHandle& f)
{
    if (trivial(g) || trivial(f))
        return;
    const BddHandle& x = *new_signal_variable_;
    const BddHandle f0 = bdd_cofactor(f, bdd_not(x));
    const BddHandle f1 = bdd_cofactor(f, x);
    // Equal cofactors mean that `$1` drops out. A constant one means a plain AND or OR with `$1`:
    // h = $1 + r has f1 = 1, and combine's OR record already covers it.
    if (f0 == f1 || f0.is_constant() || f1.is_constant())
        return;
    insert_record(AlgebraicRecord{ALG_COLLAPSED, g, f});
}

void AlgebraicDecomposer::insert_record(AlgebraicRecord r)
{
    if (!records.insert(r).second)
        return;
    print_verbose(
        4, [&] { return "\n\nNew alg. decomposition: " + algebraic_record_to_string(r, *task_); });
    record_order.push_back(std::move(r));
}
