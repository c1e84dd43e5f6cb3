#pragma once
// Nodes and networks of the logic kit, and the equation reader.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sis/set_family.h"

enum node_type_t { PRIMARY_INPUT, PRIMARY_OUTPUT, INTERNAL, UNASSIGNED };

enum node_function_t {
    NODE_PI,
    NODE_PO,
    NODE_0,
    NODE_1,
    NODE_BUF,
    NODE_INV,
    NODE_AND,
    NODE_OR,
    NODE_COMPLEX,
    NODE_UNDEFINED
};

// Factored-form node types, codes 0 to 5.
enum factor_type_t {
    FACTOR_0 = 0,
    FACTOR_1 = 1,
    FACTOR_AND = 2,
    FACTOR_OR = 3,
    FACTOR_INV = 4,
    FACTOR_LEAF = 5
};

struct FactorNode {
    factor_type_t type = FACTOR_0;
    std::vector<std::unique_ptr<FactorNode>> children;  // in order
    int index = -1;                                     // FACTOR_LEAF: fan-in index
};

using FactorPtr = std::unique_ptr<FactorNode>;

// A node: its fan-ins (not owned, by identity) and its function as a
// sum of products over them (variable j of the family is fan-in j).
struct SisNode {
    std::string name;
    node_type_t type = UNASSIGNED;
    std::vector<SisNode*> fanins;
    FamilyPtr function;  // null for nodes without a function
    FactorPtr factored;  // set by factor
};

using NodePtr = std::unique_ptr<SisNode>;

// A network owns its nodes, kept in order.
struct SisNetwork {
    std::string name;
    std::vector<NodePtr> nodes;
};

using NetworkPtr = std::unique_ptr<SisNetwork>;

// Reads one equation "name = expression;" into a network: one primary input
// per distinct name in order of first appearance, one internal node for the
// left-hand name, one primary output. Expressions: names, "0", "1", CONST0,
// CONST1, "'" after an operand (complement), "!" before one, "*" or blanks
// for AND, "+" for OR, parentheses. Null on a syntax error, or when the sum
// of products of the function would be too large.
NetworkPtr read_eqn_string(std::string_view text);
// Why the last read_eqn_string gave null: "the gate function is too large",
// or empty (a plain syntax error, or no error).
const std::string& eqn_read_error();
// Network from a cover over opaque input names (no text parsing): inputs in
// the given order, one internal node named output_name, one output.
NetworkPtr network_from_cover(const std::vector<std::string>& input_names, const SetFamily& on,
                              const std::string& output_name);
void network_free(NetworkPtr& network);

const std::vector<NodePtr>& network_nodes(const SisNetwork& network);
int network_num_pi(const SisNetwork& network);
int network_num_po(const SisNetwork& network);
SisNode* network_get_pi(const SisNetwork& network, int i);  // in order
SisNode* network_get_po(const SisNetwork& network, int i);

node_type_t node_type(const SisNode* node);
const std::string& node_name(const SisNode* node);
int node_num_fanin(const SisNode* node);
SisNode* node_get_fanin(const SisNode* node, int i);  // null when out of range
// The node's sum of products (variable j = fan-in j), or null.
const SetFamily* node_get_function(const SisNode* node);
node_function_t node_function(const SisNode* node);

// Copy of a name, owned by whoever keeps it.
std::string util_strsav(std::string_view text);
