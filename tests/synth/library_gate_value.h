#pragma once
// A library gate evaluated by its function: the sum of products of the
// gate's network, as the GENLIB reader built it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "logic/gate_library.h"
#include "sis/library.h"

// The gate's next output for its pin values (latch pin left out) and its
// current output.
inline bool library_gate_value(const GateLibrary& library, std::optional<GateId> id,
                               const std::vector<bool>& pins, bool output)
{
    EXPECT_TRUE(id);
    if (!id)
        return false;
    const std::string& gate = library.name(*id);
    const LibGate* g = &library.kit_gate(*id);
    const SisNetwork& network = *lib_gate_network(g);
    std::vector<bool> inputs = pins;
    if (lib_gate_latch_pin(g) >= 0 && static_cast<size_t>(lib_gate_latch_pin(g)) <= inputs.size())
        inputs.insert(inputs.begin() + lib_gate_latch_pin(g), output);
    EXPECT_EQ(static_cast<int>(inputs.size()), network_num_pi(network)) << gate;
    const SisNode* node = nullptr;
    for (const NodePtr& n : network_nodes(network))
        if (node_type(n.get()) == INTERNAL)
            node = n.get();
    EXPECT_TRUE(node && node_get_function(node)) << gate;
    if (!node || !node_get_function(node))
        return false;
    const SetFamily& f = *node_get_function(node);
    for (int c = 0; c < f.count(); ++c) {
        bool inside = true;
        for (int j = 0; j < node_num_fanin(node) && inside; ++j) {
            int k = 0;
            while (k < network_num_pi(network) &&
                   network_get_pi(network, k) != node_get_fanin(node, j))
                ++k;
            if (k == network_num_pi(network) || static_cast<size_t>(k) >= inputs.size())
                return false;
            inside = f.value(c, j) & (inputs[k] ? SIS_VALUE_1 : SIS_VALUE_0);
        }
        if (inside)
            return true;
    }
    return false;
}
