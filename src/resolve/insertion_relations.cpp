/*
 * Orders insertions through pointers and decides from their fields alone, without the prefix, how
 * pairs of them relate. Compatibility looks at a whole list and rejects it only for overlapping
 * places at one transition. Independence compares two insertions by a table over their kinds,
 * testing whether they meet at the same transitions. Both tests rely on place, source and target
 * lists sorted by index.
 */
#include "resolve/insertion_relations.h"

#include <algorithm>
#include <utility>

#include "model/configuration.h"
#include "resolve/node_order.h"

bool transformation_ptr_less(const SignalInsertion* a, const SignalInsertion* b)
{
    return SignalInsertion::less(*a, *b);
}

// A binary search, so the vector must already be sorted by transformation_ptr_less. The returned
// position does not prove a match: it may be the end or hold a greater record, so compare the
// record before using it as a hit.
std::vector<SignalInsertion*>::const_iterator transformation_lower_bound(
    const std::vector<SignalInsertion*>& sorted, const SignalInsertion& key)
{
    return std::lower_bound(sorted.begin(), sorted.end(), &key, transformation_ptr_less);
}

bool insertions_compatible(const std::vector<const SignalInsertion*>& list)
{
    for (size_t i = 0; i < list.size(); ++i)
        for (size_t j = i + 1; j < list.size(); ++j) {
            const SignalInsertion& a = *list[i];
            const SignalInsertion& b = *list[j];
            // Only two insertions of the same sequential kind at the same transition can clash.
            // Two before t on {p1, p2} and {p2, p3} share p2 and are refused; one before t and one
            // after t pass.
            if (a.kind != b.kind || !a.is_sequential() || a.t->index != b.t->index)
                continue;
            if (sorted_nodes_intersect(a.places.begin(), a.places.end(), b.places.begin(),
                                       b.places.end()))
                return false;
        }
    return true;
}

bool insertions_independent(const SignalInsertion& first, const SignalInsertion& second)
{
    // The table is symmetric: look it up with a's kind not above b's.
    const SignalInsertion* a = &first;
    const SignalInsertion* b = &second;
    // After the swap b's kind is never below a's, so the inner default branches stand for the
    // general kind alone.
    if (a->kind > b->kind)
        std::swap(a, b);
    auto not_in = [](const StgTransition* x, const std::vector<StgTransition*>& list) {
        return !sorted_nodes_contain(list, x->index);
    };
    switch (a->kind) {
        case INSERT_BEFORE:
            switch (b->kind) {
                case INSERT_BEFORE:
                case INSERT_CONCURRENT:
                    return a->t->index != b->t->index;
                case INSERT_AFTER:
                    return true;
                default:
                    return not_in(a->t, b->targets);
            }
        case INSERT_AFTER:
            switch (b->kind) {
                case INSERT_AFTER:
                    return a->t->index != b->t->index;
                case INSERT_CONCURRENT:
                    // A concurrent insertion starts at u, so it is u, not its t, that can coincide
                    // with the transition of an insertion after.
                    return a->t->index != b->u->index;
                default:
                    return not_in(a->t, b->sources);
            }
        case INSERT_CONCURRENT:
            // Two concurrent insertions are compared by u alone; sharing t does not make them
            // dependent.
            if (b->kind == INSERT_CONCURRENT)
                return a->u->index != b->u->index;
            return not_in(a->u, b->sources) && not_in(a->t, b->targets);
        default:
            // Source lists may overlap, such as {t1, t2} and {t2, t3}, as long as neither contains
            // the other; a single shared target already makes the pair dependent.
            return !sorted_nodes_include(a->sources, b->sources) &&
                   !sorted_nodes_include(b->sources, a->sources) &&
                   !sorted_nodes_intersect(a->targets.begin(), a->targets.end(), b->targets.begin(),
                                           b->targets.end());
    }
}
