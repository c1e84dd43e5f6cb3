/*
 * Renders a cover either directly as sum-of-products text or, through the logic kit's factoring,
 * as an expression tree. For the tree the cover becomes a set family, the family a temporary
 * network, and the factored form of that network's last internal node is walked recursively while
 * the network is still alive. Negation travels down that walk as a flag, so no separate complement
 * is computed. Both outputs take their names from one helper and insist on cubes of equal width.
 */
#include "logic/cover_expression.h"

#include <cstdio>
#include <cstdlib>

#include "logic/cover_families.h"
#include "logic/cube_text.h"
#include "runtime/messages.h"
#include "sis/factor.h"

namespace {

// A given name list must reach every position asked for: at() throws when j is past its end.
std::string position_name(const std::vector<std::string>* names, uint32_t j)
{
    return names ? names->at(j) : std::string("x").append(std::to_string(j));
}

}  // namespace

std::string cover_to_sop_text(const CubeList& cover, const std::vector<std::string>* names)
{
    require_uniform_width(cover);
    if (cover.cubes.empty())
        return "0";
    std::string text;
    for (size_t k = 0; k < cover.cubes.size(); ++k) {
        if (k > 0)
            text += " +";
        const TernaryVector& cube = cover.cubes[k];
        bool any = false;
        for (uint32_t j = 0; j < cover.variable_count; ++j) {
            uint32_t v = cube.get(j);
            if (v == 2)
                continue;
            any = true;
            text += ' ';
            text += position_name(names, j);
            if (v == 0)
                text += '\'';
        }
        // A cube without literals is the constant true; without the 1 its term would be blank
        // between two joins.
        if (!any)
            text += " 1";
    }
    return text;
}

LogicExpr cover_to_expression(const CubeList& cover, const std::vector<std::string>* names,
                              bool negated)
{
    require_uniform_width(cover);
    // The cover goes to the kit as a set family over opaque input names, so
    // that no name is ever read back from a text.
    std::vector<std::string> inputs;
    for (uint32_t j = 0; j < cover.variable_count; ++j)
        inputs.push_back(position_name(names, j));
    FamilyPtr family = cover_to_espresso(cover);
    NetworkPtr network = network_from_cover(inputs, *family, "__aux");
    sf_free(family);
    SisNode* node = network ? network_last_internal_node(*network) : nullptr;
    if (!node)
        internal_error("the logic kit built no node for a cover");
    // Factoring has to run before the factored form is read, and the walk takes names from the
    // node, so the network is freed only afterwards.
    factor(node);
    LogicExpr result = factored_form_to_expr(node, node_factored_form(node), negated);
    network_free(network);
    return result;
}

LogicExpr factored_form_to_expr(const SisNode* node, const FactorNode* form, bool negated)
{
    switch (form->type) {
        case FACTOR_0:
            return LogicExpr(negated);
        case FACTOR_1:
            return LogicExpr(!negated);
        case FACTOR_AND:
        case FACTOR_OR: {
            std::vector<LogicExpr> children;
            children.reserve(form->children.size());
            for (const auto& child : form->children)
                children.push_back(factored_form_to_expr(node, child.get(), negated));
            // De Morgan: a negated AND becomes an OR of negated children and the reverse. Negating
            // (a + b) c gives an OR outside and an AND inside: a' b' + c'.
            bool product = (form->type == FACTOR_AND) != negated;
            return product ? LogicExpr::make_and(std::move(children))
                           : LogicExpr::make_or(std::move(children));
        }
        case FACTOR_INV:
            // An inverter adds no level to the result; it flips the flag, so two nested inverters
            // cancel.
            return factored_form_to_expr(node, form->children.at(0).get(), !negated);
        case FACTOR_LEAF:
            // The index selects a fanin of the node, and that fanin's name becomes the literal's.
            return LogicExpr::make_literal(node_name(node_get_fanin(node, form->index)), negated);
    }
    return LogicExpr(false);
}

SisNode* network_last_internal_node(const SisNetwork& network)
{
    SisNode* last = nullptr;
    for (const NodePtr& node : network_nodes(network))
        if (node_type(node.get()) == INTERNAL)
            last = node.get();
    return last;
}
