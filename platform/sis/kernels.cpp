// Kernels and co-kernels of a node's sum of products. Literal k is variable
// k / 2, plain when k is odd; a kernel is reached only through its smallest
// co-kernel literal, so each (kernel, co-kernel) comes once.

#include "sis/cube_ops.h"
#include "sis/node_algebra.h"

namespace {

// Depth-first search over literals, holding what its levels share. Cubes take two bits a variable,
// and both bits set means the variable is absent.
struct KernelWalk {
    const SisNode* node;
    KernelCallback callback;
    void* user;
    CubeGeometry g;

    void emit(const SetFamily& kernel, const std::vector<uint64_t>& co_kernel)
    {
        SetFamily co(kernel.parts());
        co.add_words(co_kernel.data());
        callback(node_from_cover(node->fanins, kernel), node_from_cover(node->fanins, co), user);
    }

    static int code_of(int literal) { return literal % 2 ? SIS_VALUE_1 : SIS_VALUE_0; }

    void walk(const SetFamily& f, int start, const std::vector<uint64_t>& co_kernel)
    {
        std::vector<uint64_t> lit(g.w), common(g.w), next_co(g.w);
        for (int k = start; k < 2 * g.n; ++k) {
            int var = k / 2, code = code_of(k);
            int count = 0;
            // A literal in fewer than two cubes leaves a quotient of at most one cube, which is no
            // kernel, so counting stops at two.
            for (int i = 0; i < f.count() && count < 2; ++i)
                count += g.value(f.words(i), var) == code;
            if (count < 2)
                continue;
            lit = g.full;
            g.set_value(lit.data(), var, code);
            FamilyPtr q = cover_divide_by_cube(f, lit.data());
            cover_common_cube(*q, common.data());
            bool earlier = false;
            // For abc + abd, a gives co-kernel ab and kernel c + d; b later finds a in its common
            // cube and is dropped, as the same pair would come again.
            for (int j = 0; j < k && !earlier; ++j)
                earlier = g.value(common.data(), j / 2) == code_of(j);
            if (earlier)
                continue;
            FamilyPtr kernel = cover_divide_by_cube(*q, common.data());
            // ANDing the bit pairs multiplies the cubes: the path so far, this literal and what
            // its quotient had in common.
            for (int w = 0; w < g.w; ++w)
                next_co[w] = co_kernel[w] & lit[w] & common[w];
            walk(*kernel, k + 1, next_co);
            emit(*kernel, next_co);
        }
    }
};

}  // namespace

void node_kernel_gen(const SisNode* node, KernelCallback callback, void* user)
{
    if (!node || !node->function || !callback ||
        node->function->parts() != 2 * static_cast<int>(node->fanins.size()))
        return;
    // A copy, so the node keeps its cubes; a repeated cube would count twice and pass for a
    // kernel.
    SetFamily f(*node->function);
    drop_duplicates(f);
    KernelWalk walk{node, callback, user, CubeGeometry(f.variables())};
    walk.walk(f, 0, walk.g.full);
    std::vector<uint64_t> common(walk.g.w);
    cover_common_cube(f, common.data());
    if (f.count() >= 2 && walk.g.is_full(common.data()))
        walk.emit(f, walk.g.full);
}
