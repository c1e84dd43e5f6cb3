#pragma once
// The gate-match helpers of -T: the matcher reset, ON/OFF matching, the
// order of matches, pin symmetry classes and the short cover texts.
#include <string>
#include <utility>
#include <vector>

#include "boolean/cube_list.h"
#include "logic/bdd_cover.h"
#include "logic/gate_matching.h"

// Prepares the matcher for a copy of the gates of the library.
void set_gates(GateMatcher& matcher, const GateLibrary& library, const std::vector<GateId>& gates,
               bool inputs_invertible, bool output_invertible);
// The match of the ON/OFF pair.
GateMatch match_on_off(GateMatcher& matcher, const BddHandle& on, const BddHandle& off);
// a is a better match than b: named, then cheaper, then fewer bubbles.
bool match_better(const GateMatch& a, const GateMatch& b, const GateLibrary& library);
// Cubes of n characters separated by white space.
CubeList parse_cover_text(const std::string& text, uint32_t n);
// The next state of a C-element with its second input inverted (SET, RESET).
CoverQuad c_element_covers();
// The two cofactors of f are the same function.
bool cofactors_equal(const std::pair<BddHandle, BddHandle>& cubes, const BddHandle& f);
// Classes of interchangeable pins in support order.
std::vector<std::vector<unsigned>> pin_symmetry_classes(const BDDCover& cover);
