#include "sis/network.h"

NetworkPtr read_eqn_string(std::string_view)
{
    return nullptr;
}

NetworkPtr network_from_cover(const std::vector<std::string>&, const SetFamily&, const std::string&)
{
    return nullptr;
}

void network_free(NetworkPtr& network)
{
    network.reset();
}

const std::vector<NodePtr>& network_nodes(const SisNetwork& network)
{
    return network.nodes;
}

int network_num_pi(const SisNetwork&) { return 0; }
int network_num_po(const SisNetwork&) { return 0; }
SisNode* network_get_pi(const SisNetwork&, int) { return nullptr; }
SisNode* network_get_po(const SisNetwork&, int) { return nullptr; }

node_type_t node_type(const SisNode* node) { return node->type; }
const std::string& node_name(const SisNode* node) { return node->name; }
int node_num_fanin(const SisNode* node) { return static_cast<int>(node->fanins.size()); }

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

node_function_t node_function(const SisNode*)
{
    return NODE_UNDEFINED;
}

std::string util_strsav(std::string_view text)
{
    return std::string(text);
}
