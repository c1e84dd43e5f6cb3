/*
 * Turns the last internal node of a network into a two-level cover over all the primary inputs,
 * with their names as labels, and sets the global cube geometry to its variable count. The result
 * is null, and that geometry untouched, when there is no function or a fan-in isn't a primary
 * input.
 */
#include "sis/pla.h"

#include <algorithm>

#include "sis/lifecycle.h"

PlaPtr network_to_pla(const SisNetwork& network)
{
    const SisNode* last = nullptr;
    for (const NodePtr& node : network.nodes)
        if (node->type == INTERNAL)
            last = node.get();
    if (!last || !last->function)
        return nullptr;
    std::vector<SisNode*> inputs;
    for (const NodePtr& node : network.nodes)
        if (node->type == PRIMARY_INPUT)
            inputs.push_back(node.get());
    // Rewrite the node's function over the primary inputs in order.
    int n = static_cast<int>(inputs.size());
    std::vector<int> position(last->fanins.size());
    for (size_t j = 0; j < last->fanins.size(); ++j) {
        auto it = std::find(inputs.begin(), inputs.end(), last->fanins[j]);
        if (it == inputs.end())
            return nullptr;
        position[j] = static_cast<int>(it - inputs.begin());
    }
    auto pla = std::make_unique<SisPla>();
    for (SisNode* input : inputs)
        pla->input_labels.push_back(input->name);
    // Stands only if the network has no primary output; otherwise the first one's name replaces
    // it.
    pla->output_label = last->name;
    for (const NodePtr& node : network.nodes)
        if (node->type == PRIMARY_OUTPUT) {
            pla->output_label = node->name;
            break;
        }
    pla->on = std::make_unique<SetFamily>(2 * n, last->function->count());
    SisSet c(2 * n);
    for (int i = 0; i < last->function->count(); ++i) {
        // Inputs the node doesn't use stay don't-cares.
        c.fill();
        for (size_t j = 0; j < position.size(); ++j)
            c.set_value(position[j], last->function->value(i, static_cast<int>(j)));
        pla->on->add(c);
    }
    define_cube_size(n);
    return pla;
}

void discard_pla(PlaPtr& pla)
{
    pla.reset();
}
