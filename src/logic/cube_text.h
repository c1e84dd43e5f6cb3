#pragma once
// Text of cubes and covers, phase flip and the order of minimised covers.
#include <cstdint>
#include <string>
#include <vector>

#include "boolean/cube_list.h"
#include "boolean/ternary_vector.h"

// One character per variable: '0', '1' or '-'.
std::string cube_to_string(const TernaryVector& cube);
// The cube texts joined by "\n" (nothing after the last; "" when empty).
std::string cover_to_string(const CubeList& cover);

// Reads a cube text of '0', '1' and '-' only; false (cube untouched) on any
// other character.
bool cube_from_string(const std::string& text, TernaryVector& cube);
// Reads cube texts separated by "\n", each of `variable_count` characters;
// false (cover untouched) on a bad character or a line of another width.
bool cover_from_string(const std::string& text, uint32_t variable_count, CubeList& cover);

// 0 <-> 1 at every specified position.
void cube_flip_phases(TernaryVector& cube);

// Fewer bits first; then the lowest differing variable, 0 < 1 < don't care.
bool cube_less(const TernaryVector& a, const TernaryVector& b);
// The positions of the cubes in cube_less order (equal cubes in any order).
std::vector<uint32_t> cube_order(const std::vector<const TernaryVector*>& cubes);
// Sorts by cube_less (equal cubes in any order).
void sort_cubes(std::vector<TernaryVector>& cubes);

// Every cube has the cover's variable count.
bool cover_has_uniform_width(const CubeList& cover);
// Ends the process with an internal error unless the cover is uniform: the
// operations on covers read every cube at the cover's width.
void require_uniform_width(const CubeList& cover);
