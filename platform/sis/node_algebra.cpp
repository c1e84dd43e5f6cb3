/*
 * Builds new nodes from the sums of products of old ones, which stay unchanged. For two operands,
 * the fan-ins are merged into one list by pointer and both covers are rewritten over it, so that a
 * variable number means the same in both when the cover routines combine them. Results own their
 * cover but only point to their fan-ins, which must outlive them. Operands without a function, or
 * with one that doesn't fit their fan-ins, give a null node or a count of 0.
 */
#include "sis/node_algebra.h"

#include <algorithm>

#include "sis/sis_cube_list.h"
#include "sis/cube_ops.h"

namespace {

NodePtr make_internal(std::vector<SisNode*> fanins, FamilyPtr function)
{
    auto node = std::make_unique<SisNode>();
    node->type = INTERNAL;
    node->fanins = std::move(fanins);
    node->function = std::move(function);
    return node;
}

// The family rewritten over `to`: variable j of `from` becomes the position
// of from[j] in `to` (every fan-in of `from` must be in `to`).
FamilyPtr remap(const SetFamily& f, const std::vector<SisNode*>& from,
                const std::vector<SisNode*>& to)
{
    std::vector<int> position(from.size());
    for (size_t j = 0; j < from.size(); ++j)
        position[j] = static_cast<int>(std::find(to.begin(), to.end(), from[j]) - to.begin());
    int n = static_cast<int>(to.size());
    auto out = std::make_unique<SetFamily>(2 * n, f.count());
    SisSet c(2 * n);
    for (int i = 0; i < f.count(); ++i) {
        // Variables that from lacks stay absent: cube b over {b}, moved to {a, b}, keeps both bits
        // of a set.
        c.fill();
        for (size_t j = 0; j < from.size(); ++j)
            c.set_value(position[j], f.value(i, static_cast<int>(j)));
        out->add(c);
    }
    return out;
}

std::vector<SisNode*> fanin_union(const SisNode* a, const SisNode* b)
{
    // The fan-ins of a keep their places at the front, which node_div relies on to cut results
    // back to f's variables.
    std::vector<SisNode*> all = a->fanins;
    for (SisNode* x : b->fanins)
        if (std::find(all.begin(), all.end(), x) == all.end())
            all.push_back(x);
    return all;
}

bool usable(const SisNode* node)
{
    return node && node->function &&
           node->function->parts() == 2 * static_cast<int>(node->fanins.size());
}

}  // namespace

NodePtr node_alloc()
{
    return std::make_unique<SisNode>();
}

void node_free(NodePtr& node)
{
    node.reset();
}

NodePtr node_from_cover(const std::vector<SisNode*>& fanins, const SetFamily& cover)
{
    if (cover.parts() != 2 * static_cast<int>(fanins.size()))
        return nullptr;
    return make_internal(fanins, std::make_unique<SetFamily>(cover));
}

NodePtr node_constant(int value)
{
    // With no variables, a sum without cubes is 0, and one holding the cube without literals is 1.
    auto f = std::make_unique<SetFamily>(0);
    if (value) {
        SisSet empty_cube(0);
        f->add(empty_cube);
    }
    return make_internal({}, std::move(f));
}

NodePtr node_literal(SisNode* fanin, int phase)
{
    auto f = std::make_unique<SetFamily>(2);
    SisSet c(2);
    c.set_value(0, phase ? SIS_VALUE_1 : SIS_VALUE_0);
    f->add(c);
    return make_internal({fanin}, std::move(f));
}

NodePtr node_and(const SisNode* a, const SisNode* b)
{
    if (!usable(a) || !usable(b))
        return nullptr;
    std::vector<SisNode*> all = fanin_union(a, b);
    FamilyPtr fa = remap(*a->function, a->fanins, all), fb = remap(*b->function, b->fanins, all);
    return make_internal(all, cover_product(*fa, *fb));
}

NodePtr node_or(const SisNode* a, const SisNode* b)
{
    if (!usable(a) || !usable(b))
        return nullptr;
    std::vector<SisNode*> all = fanin_union(a, b);
    FamilyPtr fa = remap(*a->function, a->fanins, all), fb = remap(*b->function, b->fanins, all);
    FamilyPtr sum = sf_join(*fa, *fb);
    // Joining puts the two lists together, so a cube found in both operands would otherwise stay
    // twice and raise the literal and cube counts.
    drop_duplicates(*sum);
    return make_internal(all, std::move(sum));
}

NodePtr node_not(const SisNode* node)
{
    if (!usable(node))
        return nullptr;
    return make_internal(node->fanins, cover_complement_of(*node->function));
}

int node_num_literal(const SisNode* node)
{
    if (!usable(node))
        return 0;
    CubeGeometry g(node->function->variables());
    int count = 0;
    // Absent variables aren't counted: ab + c' gives 3.
    for (int i = 0; i < node->function->count(); ++i)
        count += g.literal_count(node->function->words(i));
    return count;
}

int node_num_cube(const SisNode* node)
{
    return usable(node) ? node->function->count() : 0;
}

NodePtr node_div(const SisNode* f, const SisNode* d, NodePtr* remainder)
{
    // On this return *remainder is left as it was.
    if (!usable(f) || !usable(d))
        return nullptr;
    std::vector<SisNode*> all = fanin_union(f, d);
    FamilyPtr ff = remap(*f->function, f->fanins, all), fd = remap(*d->function, d->fanins, all);
    FamilyPtr q, r;
    // ac + bc + e divided by a + b gives quotient c and remainder e. The remainder is asked for
    // only when the caller wants it.
    cover_weak_divide(*ff, *fd, &q, remainder ? &r : nullptr);
    // Quotient and remainder name only f's variables, the first of `all`.
    auto project = [&](const SetFamily& x) {
        int n = static_cast<int>(f->fanins.size());
        auto out = std::make_unique<SetFamily>(2 * n, x.count());
        SisSet c(2 * n);
        for (int i = 0; i < x.count(); ++i) {
            // The fan-ins of f are the first n of all, so variable v keeps its number and the
            // divisor's extra ones are cut off.
            for (int v = 0; v < n; ++v)
                c.set_value(v, x.value(i, v));
            out->add(c);
        }
        return out;
    };
    NodePtr quotient = make_internal(f->fanins, project(*q));
    if (remainder)
        *remainder = make_internal(f->fanins, project(*r));
    return quotient;
}
