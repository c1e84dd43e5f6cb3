/*
 * Helpers around gate matching: they load a matcher with gates, match an ON/OFF pair, rank two
 * matches, turn short texts into covers and find interchangeable pins. The symmetry classes come
 * from a cheap numeric filter followed by an exact comparison of cofactors.
 */
#include "synth/gate_setup.h"

#include <cctype>
#include <cmath>

#include "logic/gate_library.h"

void set_gates(GateMatcher& matcher, const GateLibrary& library, const std::vector<GateId>& gates,
               bool inputs_invertible, bool output_invertible)
{
    // prepare() keeps the gates' relations that stay valid.
    matcher.gates = gates;
    // The gate list must be in place before this call, which works on the matcher's current gates.
    matcher.prepare(library, inputs_invertible, output_invertible);
}

GateMatch match_on_off(GateMatcher& matcher, const BddHandle& on, const BddHandle& off)
{
    return match_function_to_gates(matcher, BDDCover(on, off));
}

// A strict order: for equal matches, or two without a gate, it is false both ways, and the caller
// decides the tie.
bool match_better(const GateMatch& a, const GateMatch& b, const GateLibrary& library)
{
    if (!a.gate)
        return false;
    if (!b.gate)
        return true;
    const double ca = match_cost(a, library);
    const double cb = match_cost(b, library);
    if (ca != cb)
        return ca < cb;
    return match_bubble_count(a) < match_bubble_count(b);
}

// White space is skipped only between cubes; within one, each character other than 0 and 1 is read
// as a don't care. With n = 2, "1- -0" gives the cubes (1, 2) and (2, 0). Text that is not blank
// needs n of at least 1, or the scan would not advance.
CubeList parse_cover_text(const std::string& text, uint32_t n)
{
    CubeList cover(n);
    size_t i = 0;
    while (i < text.size()) {
        if (std::isspace(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        TernaryVector cube(n);
        for (uint32_t k = 0; k < n && i < text.size(); ++k, ++i)
            cube.set(k, text[i] == '0' ? 0 : text[i] == '1' ? 1 : 2);
        cover.cubes.push_back(std::move(cube));
    }
    return cover;
}

// Input 10 raises the output and 01 lowers it. Inputs 00 and 11 lie in both quiescent covers, 00
// through -0 and 0-, 11 through 1- and -1, so there the output keeps its value.
CoverQuad c_element_covers()
{
    return CoverQuad(parse_cover_text("10", 2), parse_cover_text("1- -0", 2),
                     parse_cover_text("01", 2), parse_cover_text("-1 0-", 2));
}

bool cofactors_equal(const std::pair<BddHandle, BddHandle>& cubes, const BddHandle& f)
{
    return bdd_cofactor(f, cubes.first) == bdd_cofactor(f, cubes.second);
}

// Two variables share a class if swapping them leaves every tested part of the cover unchanged.
// Such symmetry is transitive, so comparing a variable with the first member of each class is
// enough.
std::vector<std::vector<unsigned>> pin_symmetry_classes(const BDDCover& cover)
{
    const std::vector<BddHandle> support = bdd_cover_support(cover);
    const bool on_off = cover.is_on_off();
    std::vector<const BddHandle*> parts{&cover.er_plus};
    // For an ON/OFF cover the ON part decides alone, since its complement has the same symmetries.
    if (!on_off) {
        parts.push_back(&cover.qr_plus);
        parts.push_back(&cover.er_minus);
        parts.push_back(&cover.qr_minus);
    }
    std::vector<std::vector<double>> signatures;
    for (const BddHandle* part : parts)
        signatures.push_back(bdd_cofactor_signature(*part));
    auto signature_of = [](const std::vector<double>& signature, unsigned v) {
        // A variable past the end of a signature counts as 0.
        return v < signature.size() ? signature[v] : 0.0;
    };

    std::vector<std::vector<unsigned>> classes;
    for (const BddHandle& variable : support) {
        const unsigned v = variable.top_index();
        bool placed = false;
        for (auto& pin_class : classes) {
            const unsigned u = pin_class.front();
            // Symmetric variables have equal signatures, so a clear difference rules the pair out
            // without building cofactors. The tolerance absorbs rounding, and closeness alone
            // proves nothing.
            bool close = true;
            for (const auto& signature : signatures)
                if (!(std::fabs(signature_of(signature, u) - signature_of(signature, v)) <
                      1.52587890625e-05))
                    close = false;
            if (!close)
                continue;
            const BddHandle xu = BddHandle::variable(u);
            const BddHandle xv = BddHandle::variable(v);
            // Swapping u and v exchanges the assignments 01 and 10, so the cofactors there must
            // agree. For u AND v both are 0 and the pair is symmetric; for u AND NOT v they are 0
            // and 1, and it is not.
            const std::pair<BddHandle, BddHandle> cubes{bdd_and(bdd_not(xu), xv),
                                                        bdd_and(xu, bdd_not(xv))};
            bool equal = true;
            for (const BddHandle* part : parts)
                if (!cofactors_equal(cubes, *part))
                    equal = false;
            if (equal) {
                pin_class.push_back(v);
                placed = true;
                break;
            }
        }
        if (!placed)
            classes.push_back({v});
    }
    return classes;
}
