#include <bdd.h>
// The C interface only, not the package's C++ wrappers.
#undef bdd_init
#undef bdd_ithvar
#undef bdd_nithvar

#include <algorithm>
#include <cstdint>
#include <vector>

#include "boolean/bdd_handle.h"
#include "boolean/bdd_internal.h"
#include "boolean/bdd_operations.h"

namespace kxbdd {
namespace {

// Groups the manager nodes below a root into regular nodes: a node and its
// negation share one class. Class 0 is the constant. The per-node table is
// shared by all groupings and marked with the number of the grouping, so it
// needs no clearing.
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

    RegularNodeClasses()
    {
        if (++grouping_ == 0) {
            std::fill(stamps_.begin(), stamps_.end(), 0u);
            for (Slot& slot : slots_)
                slot.stamp = 0;
            grouping_ = 1;
        }
        used_ = 0;
        size_t nodes = static_cast<size_t>(::bdd_getallocnum());
        if (stamps_.size() < nodes) {
            stamps_.resize(nodes, 0u);
            infos_.resize(nodes);
        }
    }

    Info visit(int node)
    {
        if (node <= 1)
            return Info{0, node == 0};
        if (stamps_[static_cast<size_t>(node)] == grouping_)
            return infos_[static_cast<size_t>(node)];
        Info low = visit(::bdd_low(node));
        Info high = visit(::bdd_high(node));
        bool mark = high.mark;
        int var = ::bdd_var(node);
        Key key{var, low.cls, high.cls, low.mark != mark};
        bool fresh = false;
        const uint32_t cls = class_of(key, fresh);
        if (fresh) {
            classes_.push_back(Class{node, mark, static_cast<unsigned>(::bdd_var2level(var))});
        } else if (!mark && classes_[cls - 1].representative_complemented) {
            classes_[cls - 1].representative = node;
            classes_[cls - 1].representative_complemented = false;
        }
        Info info{cls, mark};
        stamps_[static_cast<size_t>(node)] = grouping_;
        infos_[static_cast<size_t>(node)] = info;
        return info;
    }

    // Non-constant classes in order of discovery (children before parents).
    const std::vector<Class>& classes() const { return classes_; }

private:
    struct Key {
        int var;
        uint32_t low, high;
        bool parity;
        bool operator==(const Key&) const = default;
    };
    static size_t hash(const Key& k)
    {
        uint64_t h = (static_cast<uint64_t>(k.low) << 33) | (static_cast<uint64_t>(k.high) << 1) |
                     static_cast<uint64_t>(k.parity);
        h = (h ^ static_cast<uint64_t>(static_cast<uint32_t>(k.var))) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(h >> 20);
    }
    // The class of the key, a new one (the next number) when it has none.
    // The keys live in open slots marked with the grouping, as the nodes.
    uint32_t class_of(const Key& key, bool& fresh)
    {
        if (2 * (used_ + 1) > slots_.size())
            grow();
        const size_t mask = slots_.size() - 1;
        size_t i = hash(key) & mask;
        for (; slots_[i].stamp == grouping_; i = (i + 1) & mask)
            if (slots_[i].key == key) {
                fresh = false;
                return slots_[i].cls;
            }
        ++used_;
        slots_[i] = Slot{key, static_cast<uint32_t>(classes_.size() + 1), grouping_};
        fresh = true;
        return slots_[i].cls;
    }
    void grow()
    {
        std::vector<Slot> old(std::max<size_t>(64, 2 * slots_.size()), Slot{});
        old.swap(slots_);
        const size_t mask = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (slot.stamp != grouping_)
                continue;
            size_t i = hash(slot.key) & mask;
            while (slots_[i].stamp == grouping_)
                i = (i + 1) & mask;
            slots_[i] = slot;
        }
    }
    struct Slot {
        Key key{};
        uint32_t cls = 0;
        uint32_t stamp = 0;
    };
    static inline uint32_t grouping_ = 0;
    static inline std::vector<uint32_t> stamps_;
    static inline std::vector<Info> infos_;
    static inline std::vector<Slot> slots_;
    static inline size_t used_ = 0;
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
