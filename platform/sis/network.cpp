/*
 * Builds networks from covers and answers queries on their nodes. A built network holds its
 * primary inputs first, then one internal node with the function, then one output whose only
 * fan-in is that node. The network owns the nodes, and fan-ins are plain pointers to them, valid
 * only while it lives. Inputs and outputs are found by scanning the node list, and their numbers
 * follow its order.
 */
#include "sis/network.h"

#include "sis/cube_ops.h"

namespace {

NodePtr make_node(std::string name, node_type_t type)
{
    auto node = std::make_unique<SisNode>();
    node->name = std::move(name);
    node->type = type;
    return node;
}

}  // namespace

NetworkPtr network_from_cover(const std::vector<std::string>& input_names, const SetFamily& on,
                              const std::string& output_name)
{
    // Each input takes two parts, so three names need a cover of six; otherwise its variables
    // would not line up with the fan-ins.
    if (on.parts() != 2 * static_cast<int>(input_names.size()))
        return nullptr;
    auto network = std::make_unique<SisNetwork>();
    network->name = output_name;
    std::vector<SisNode*> inputs;
    for (const std::string& name : input_names) {
        network->nodes.push_back(make_node(name, PRIMARY_INPUT));
        inputs.push_back(network->nodes.back().get());
    }
    NodePtr internal = make_node(output_name, INTERNAL);
    internal->fanins = inputs;
    internal->function = std::make_unique<SetFamily>(on);
    NodePtr output = make_node(output_name, PRIMARY_OUTPUT);
    output->fanins.push_back(internal.get());
    // Moving the owning pointer leaves the node at its address, so the output's fan-in stays
    // valid.
    network->nodes.push_back(std::move(internal));
    network->nodes.push_back(std::move(output));
    return network;
}

void network_free(NetworkPtr& network)
{
    network.reset();
}

const std::vector<NodePtr>& network_nodes(const SisNetwork& network)
{
    return network.nodes;
}

namespace {

SisNode* nth_of_type(const SisNetwork& network, node_type_t type, int i)
{
    // i drops only on a node of the wanted type; a negative i never meets 0 and gives null, as
    // does one too large.
    for (const NodePtr& node : network.nodes)
        if (node->type == type && i-- == 0)
            return node.get();
    return nullptr;
}

int count_of_type(const SisNetwork& network, node_type_t type)
{
    int count = 0;
    for (const NodePtr& node : network.nodes)
        count += node->type == type;
    return count;
}

}  // namespace

int network_num_pi(const SisNetwork& network)
{
    return count_of_type(network, PRIMARY_INPUT);
}
int network_num_po(const SisNetwork& network)
{
    return count_of_type(network, PRIMARY_OUTPUT);
}
SisNode* network_get_pi(const SisNetwork& network, int i)
{
    return nth_of_type(network, PRIMARY_INPUT, i);
}
SisNode* network_get_po(const SisNetwork& network, int i)
{
    return nth_of_type(network, PRIMARY_OUTPUT, i);
}

node_type_t node_type(const SisNode* node)
{
    return node->type;
}
const std::string& node_name(const SisNode* node)
{
    return node->name;
}
int node_num_fanin(const SisNode* node)
{
    return static_cast<int>(node->fanins.size());
}

SisNode* node_get_fanin(const SisNode* node, int i)
{
    if (i < 0 || i >= node_num_fanin(node))
        return nullptr;
    return node->fanins[i];
}

const SetFamily* node_get_function(const SisNode* node)
{
    return node->function.get();
}

node_function_t node_function(const SisNode* node)
{
    if (node->type == PRIMARY_INPUT)
        return NODE_PI;
    if (node->type == PRIMARY_OUTPUT)
        return NODE_PO;
    const SetFamily* f = node->function.get();
    if (!f)
        return NODE_UNDEFINED;
    CubeGeometry g(f->variables());
    int live = 0;
    // Empty cubes, with a variable that allows neither value, add nothing to the sum and are left
    // out of the count.
    for (int i = 0; i < f->count(); ++i)
        live += !g.is_empty(f->words(i));
    if (live == 0)
        return NODE_0;
    // Must come before the shape tests: a + a' is constant 1, yet its one-literal cubes would make
    // it NODE_OR.
    if (cover_tautology(*f))
        return NODE_1;
    bool all_single = true;
    int single_cube = -1;
    for (int i = 0; i < f->count(); ++i) {
        if (g.is_empty(f->words(i)))
            continue;
        single_cube = i;
        all_single = all_single && g.literal_count(f->words(i)) == 1;
    }
    if (live == 1 && g.literal_count(f->words(single_cube)) == 1) {
        for (int v = 0; v < g.n; ++v) {
            int code = g.value(f->words(single_cube), v);
            if (code != SIS_VALUE_DC)
                return code == SIS_VALUE_1 ? NODE_BUF : NODE_INV;
        }
    }
    // Constants and single literals are gone by now, so the one cube has at least two literals.
    if (live == 1)
        return NODE_AND;
    // a + b' is NODE_OR, ab + c is NODE_COMPLEX.
    return all_single ? NODE_OR : NODE_COMPLEX;
}

std::string util_strsav(std::string_view text)
{
    return std::string(text);
}
