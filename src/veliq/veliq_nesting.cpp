/*
 * Measures the depth of a predicate tree and rejects one above the limit with an error. The walk
 * keeps its own stack of nodes and levels, so measuring an overly deep tree cannot itself exhaust
 * the call stack.
 */
#include "veliq/veliq_nesting.h"

#include <utility>
#include <vector>

#include "runtime/messages.h"

namespace {

// The left-associative group of a kind, or 0.
int chain_group(VeliqExprKind kind)
{
    // The numbers are compared only for equality; kinds sharing one may mix within a chain, as in
    // a + b - c.
    switch (kind) {
        case VELIQ_IFF:
            return 1;
        case VELIQ_ADD:
        case VELIQ_SUB:
        case VELIQ_CONCAT:
        case VELIQ_UNION:
        case VELIQ_DIFFERENCE:
            return 2;
        case VELIQ_MUL:
        case VELIQ_DIV:
        case VELIQ_MOD:
        case VELIQ_INTERSECTION:
            return 3;
        case VELIQ_AND:
            return 4;
        case VELIQ_OR:
            return 5;
        case VELIQ_XOR:
            return 6;
        default:
            return 0;
    }
}

}  // namespace

uint32_t veliq_nesting_depth(const VeliqExpr& root)
{
    std::vector<std::pair<const VeliqExpr*, uint32_t>> stack{{&root, 1}};
    std::vector<const VeliqExpr*> children;
    uint32_t deepest = 0;
    while (!stack.empty()) {
        auto [node, level] = stack.back();
        stack.pop_back();
        if (level > deepest)
            deepest = level;
        children.clear();
        node->children(children);
        int group = chain_group(node->kind());
        for (size_t i = 0; i < children.size(); ++i) {
            // Only the first child can extend a chain: (a - b) - c has depth 2, but a - (b - c)
            // has depth 3 because the right operand opens a new level.
            bool continues = i == 0 && group != 0 && chain_group(children[i]->kind()) == group;
            stack.emplace_back(children[i], continues ? level : level + 1);
        }
    }
    return deepest;
}

std::string veliq_nesting_message()
{
    return "the predicate is nested more than " + std::to_string(kVeliqMaxNesting) + " levels deep";
}

bool check_veliq_nesting(const VeliqExpr& root)
{
    // The limit is inclusive: depth 250 passes and 251 is reported.
    if (veliq_nesting_depth(root) <= kVeliqMaxNesting)
        return true;
    report_error(veliq_nesting_message());
    return false;
}
