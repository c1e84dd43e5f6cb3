#pragma once
// Conversion of a single-output network into a two-level ON cover.

#include "sis/network.h"

struct SisPla {
    std::vector<std::string> input_labels;  // primary-input names, in order
    std::string output_label;
    FamilyPtr on;  // over the inputs, in that order
};

using PlaPtr = std::unique_ptr<SisPla>;

// ON cover of the network's last internal node over the primary inputs;
// sets the cube size to the input count. Null when there is no such node.
PlaPtr network_to_pla(const SisNetwork& network);
void discard_pla(PlaPtr& pla);
