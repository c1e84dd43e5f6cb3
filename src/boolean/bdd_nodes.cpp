#include <bdd.h>
// The C interface only, not the package's C++ wrappers.
#undef bdd_init
#undef bdd_ithvar
#undef bdd_nithvar

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "boolean/bdd_handle.h"
#include "boolean/bdd_internal.h"
#include "boolean/bdd_operations.h"

namespace kxbdd {
namespace {

// Groups the manager nodes below a root into regular nodes: a node and its
// negation share one class. Class 0 is the constant.
class RegularNodeClasses {
public:
    struct Info {
        uint32_t cls;
        bool mark;  // complemented: value 0 with every variable at 1
    };
    struct Class {
        int representative;  // a manager node of the class
        bool representative_complemented;
        unsigned level;
    };

    Info visit(int node)
    {
        if (node <= 1)
            return Info{0, node == 0};
        auto found = info_.find(node);
        if (found != info_.end())
            return found->second;
        Info low = visit(::bdd_low(node));
        Info high = visit(::bdd_high(node));
        bool mark = high.mark;
        int var = ::bdd_var(node);
        uint64_t key = (static_cast<uint64_t>(low.cls) << 33) |
                       (static_cast<uint64_t>(high.cls) << 1) |
                       static_cast<uint64_t>(low.mark != mark);
        auto& by_key = keys_[var];
        auto [slot, fresh] = by_key.try_emplace(key, static_cast<uint32_t>(classes_.size() + 1));
        if (fresh) {
            classes_.push_back(Class{node, mark, static_cast<unsigned>(::bdd_var2level(var))});
        } else if (!mark && classes_[slot->second - 1].representative_complemented) {
            classes_[slot->second - 1].representative = node;
            classes_[slot->second - 1].representative_complemented = false;
        }
        Info info{slot->second, mark};
        info_.emplace(node, info);
        return info;
    }

    // Non-constant classes in order of discovery (children before parents).
    const std::vector<Class>& classes() const { return classes_; }

private:
    std::unordered_map<int, Info> info_;
    std::unordered_map<int, std::unordered_map<uint64_t, uint32_t>> keys_;
    std::vector<Class> classes_;
};

}  // namespace

unsigned bdd_node_count(const BddHandle& f)
{
    if (f.is_empty())
        return 0;
    RegularNodeClasses classes;
    classes.visit(f.node());
    return static_cast<unsigned>(classes.classes().size()) + 1;
}

unsigned bdd_sharing_size(const std::vector<BddHandle>& functions)
{
    if (functions.empty())
        return 0;
    RegularNodeClasses classes;
    for (const BddHandle& f : functions) {
        if (f.is_empty())
            report_invalid_bdd_argument();
        classes.visit(f.node());
    }
    return static_cast<unsigned>(classes.classes().size()) + 1;
}

std::vector<BddHandle> bdd_nodes(const BddHandle& f)
{
    std::vector<BddHandle> nodes;
    if (f.is_empty())
        return nodes;
    RegularNodeClasses classes;
    classes.visit(f.node());
    std::vector<RegularNodeClasses::Class> order = classes.classes();
    std::reverse(order.begin(), order.end());
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.level < b.level; });
    nodes.reserve(order.size() + 1);
    for (const auto& c : order) {
        BddHandle member(c.representative);
        nodes.push_back(c.representative_complemented ? bdd_not(member) : member);
    }
    nodes.push_back(BddHandle::constant(true));
    return nodes;
}

}  // namespace kxbdd
