// Algebraic factoring: the literal in most cubes gives a cube-free quotient
// Q; F is divided by Q into D·Q + R and the three parts are factored in turn.

#include "sis/factor.h"

#include <bit>

#include "sis/cube_ops.h"

namespace {

// Sets only the type; callers fill in the index or the children, and the constant forms stay
// childless.
FactorPtr make_form(factor_type_t type)
{
    auto form = std::make_unique<FactorNode>();
    form->type = type;
    return form;
}

FactorPtr literal_form(int var, int code)
{
    // The leaf holds the variable position. A complemented literal is an INV node over that leaf,
    // so factor_num_literal counts one for either polarity.
    FactorPtr leaf = make_form(FACTOR_LEAF);
    leaf->index = var;
    if (code == SIS_VALUE_1)
        return leaf;
    FactorPtr inv = make_form(FACTOR_INV);
    inv->children.push_back(std::move(leaf));
    return inv;
}

// Joins forms under AND or OR, lifting children of the same type.
FactorPtr join(factor_type_t type, std::vector<FactorPtr> parts)
{
    FactorPtr out = make_form(type);
    for (FactorPtr& p : parts) {
        if (p->type == type) {
            for (FactorPtr& c : p->children)
                out->children.push_back(std::move(c));
        } else {
            out->children.push_back(std::move(p));
        }
    }
    // A lone child comes back without a wrapper, so a one-literal cube yields its leaf or INV
    // node, not an AND.
    if (out->children.size() == 1)
        return std::move(out->children[0]);
    return out;
}

FactorPtr cube_form(const uint64_t* c, const CubeGeometry& g)
{
    std::vector<FactorPtr> literals;
    for (int v = 0; v < g.n; ++v) {
        int code = g.value(c, v);
        if (code != SIS_VALUE_DC)
            literals.push_back(literal_form(v, code));
    }
    // With no literal left the cube covers everything, so it is the constant 1; join would return
    // a childless AND here.
    if (literals.empty())
        return make_form(FACTOR_1);
    return join(FACTOR_AND, std::move(literals));
}

// Constants, single cubes and covers without a shared literal end the recursion. Otherwise D, Q
// and a non-empty R are each factored again.
FactorPtr factor_rec(const SetFamily& input)
{
    CubeGeometry g(input.variables());
    SetFamily f(input);
    drop_duplicates(f);
    drop_contained(f);
    if (f.empty())
        return make_form(FACTOR_0);
    for (int i = 0; i < f.count(); ++i)
        if (g.is_full(f.words(i)))
            return make_form(FACTOR_1);
    if (f.count() == 1)
        return cube_form(f.words(0), g);

    // The literal in most cubes (first on ties).
    int best_var = -1, best_code = 0, best_count = 1;
    // The count must exceed 1, so a literal qualifies only when two or more cubes share it. Ties
    // go to the lower variable, then to value 1.
    for (int v = 0; v < g.n; ++v)
        for (int code : {SIS_VALUE_1, SIS_VALUE_0}) {
            int count = 0;
            for (int i = 0; i < f.count(); ++i)
                count += g.value(f.words(i), v) == code;
            if (count > best_count) {
                best_count = count;
                best_var = v;
                best_code = code;
            }
        }
    if (best_var < 0) {
        std::vector<FactorPtr> cubes;
        for (int i = 0; i < f.count(); ++i)
            cubes.push_back(cube_form(f.words(i), g));
        return join(FACTOR_OR, std::move(cubes));
    }
    // For F = abc + abd + e the literal is a and F/a = bc + bd. Dividing out the common cube b
    // leaves Q = c + d, so D = ab and R = e. The result ab(c + d) + e has 5 leaves instead of 7
    // literals.
    std::vector<uint64_t> lit(g.full), common(g.w);
    g.set_value(lit.data(), best_var, best_code);
    FamilyPtr q = cover_divide_by_cube(f, lit.data());
    cover_common_cube(*q, common.data());
    q = cover_divide_by_cube(*q, common.data());
    FamilyPtr d, r;
    cover_weak_divide(f, *q, &d, &r);
    std::vector<FactorPtr> product;
    product.push_back(factor_rec(*d));
    product.push_back(factor_rec(*q));
    FactorPtr form = join(FACTOR_AND, std::move(product));
    // An empty remainder would factor to FACTOR_0 and add a useless term to the sum.
    if (r->empty())
        return form;
    std::vector<FactorPtr> sum;
    sum.push_back(std::move(form));
    sum.push_back(factor_rec(*r));
    return join(FACTOR_OR, std::move(sum));
}

}  // namespace

FactorPtr factor_cover(const SetFamily& cover)
{
    return factor_rec(cover);
}

void factor(SisNode* node)
{
    if (!node)
        return;
    // A node without a function gets the constant 0, whose literal count is 0.
    if (!node->function) {
        node->factored = make_form(FACTOR_0);
        return;
    }
    node->factored = factor_rec(*node->function);
}

const FactorNode* node_factored_form(const SisNode* node)
{
    return node->factored.get();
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
    // An attached form is counted as it stands; after changing the function, call factor first to
    // replace it.
    if (!node->factored)
        factor(node);
    return factor_num_literal(*node->factored);
}
