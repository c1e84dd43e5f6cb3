#include "sis/factor.h"

void factor(SisNode* node)
{
    node->factored = std::make_unique<FactorNode>();
}

const FactorNode* node_factored_form(const SisNode* node)
{
    return node->factored.get();
}

FactorPtr factor_cover(const SetFamily&)
{
    return std::make_unique<FactorNode>();
}

int factor_num_literal(const FactorNode& form)
{
    if (form.type == FACTOR_LEAF)
        return 1;
    int n = 0;
    for (const auto& c : form.children)
        n += factor_num_literal(*c);
    return n;
}

int node_factored_literal_count(SisNode* node)
{
    if (!node->factored)
        factor(node);
    return factor_num_literal(*node->factored);
}
