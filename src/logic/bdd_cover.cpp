/*
 * Support, text form and substitution for a signal function held as four BDDs. Each works on the
 * parts separately, with the ON/OFF pair getting a shorter text.
 */
#include "logic/bdd_cover.h"

#include <algorithm>

#include "logic/bdd_conversions.h"

using namespace kxbdd;

std::vector<BddHandle> bdd_cover_support(const BDDCover& cover)
{
    std::vector<BddHandle> support;
    // Iterating over pointers avoids copying the four handles.
    for (const BddHandle* part : {&cover.er_plus, &cover.qr_plus, &cover.er_minus, &cover.qr_minus})
        for (BddHandle& x : part->support_variables())
            support.push_back(std::move(x));
    std::sort(support.begin(), support.end(), bdd_index_less);
    // Projections with equal indices are equal handles and adjacent after sorting, so 1, 3, 1
    // becomes 1, 3.
    support.erase(std::unique(support.begin(), support.end()), support.end());
    return support;
}

std::string bdd_cover_to_string(const BDDCover& cover)
{
    std::string body;
    if (cover.is_on_off()) {
        // When OFF is exactly the complement of ON, printing it would add nothing.
        if (cover.off() == bdd_not(cover.on()))
            body = bdd_to_string(cover.on());
        else
            body = "ON: " + bdd_to_string(cover.on()) + ", OFF: " + bdd_to_string(cover.off());
    } else {
        body = "ER+: " + bdd_to_string(cover.er_plus) + ", QR+: " + bdd_to_string(cover.qr_plus) +
               ", ER-: " + bdd_to_string(cover.er_minus) +
               ", QR-: " + bdd_to_string(cover.qr_minus);
    }
    return "BDDCover{" + body + "}";
}

BDDCover bdd_cover_compose(const BDDCover& cover, const std::vector<BddHandle>& substitution)
{
    // Equal parts stay equal under the same substitution, so an ON/OFF pair remains one.
    return BDDCover(bdd_vector_compose(cover.er_plus, substitution),
                    bdd_vector_compose(cover.qr_plus, substitution),
                    bdd_vector_compose(cover.er_minus, substitution),
                    bdd_vector_compose(cover.qr_minus, substitution));
}
