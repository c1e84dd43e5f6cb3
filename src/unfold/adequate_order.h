#pragma once
#include <cstdint>

#include "unfold/unfold_configuration.h"

// Comparators of configurations: -1 when a is smaller, +1 when larger, 0 when
// undecided (or equal, for the partial orders).
using OrderComparator = int (*)(const Configuration& a, const Configuration& b,
                                const UnfoldNet& net);

enum OrderKind : uint32_t {
    ORDER_SIZE_INCLUSION = 0,
    ORDER_SIZE = 1,
    ORDER_SIZE_PARIKH = 2,
    ORDER_SIZE_PARIKH_FOATA = 3,
    ORDER_SIZE_PLACE_TRACES = 4,
};

extern const OrderComparator ORDER_COMPARATORS[5];

// Two different configurations found equal by a total order: reports
// "the net is not safe, place ..." and ends the program.
[[noreturn]] void report_unsafe_net(const Configuration& a, const Configuration& b,
                                    const UnfoldNet& net);

class AdequateOrder {
public:
    // `order` above 4 falls back to order 3, the order this system uses.
    AdequateOrder(const UnfoldNet& net, uint32_t order, bool dummy_cutoffs,
                  bool keep_dummy_chains = false);
    AdequateOrder(const AdequateOrder& other);
    virtual ~AdequateOrder() = default;

    // Compares [e] (given) with [m] (m a prefix event or another candidate,
    // or null for the empty configuration).
    virtual int compare(const UnfoldEvent* e, const Configuration& lc_e, const UnfoldEvent* m);

    uint32_t decisive_comparisons = 0;

    // A finder may pass its list `lazy` still empty; `build(context)` fills
    // it the first time a comparison needs the events of [e].
    void set_lazy_configuration(const Configuration* lazy, void (*build)(void*), void* context)
    {
        lazy_ = lazy;
        build_ = build;
        build_context_ = context;
    }

protected:
    const UnfoldNet& net_;
    uint32_t order_;
    OrderComparator comparator_;
    bool dummy_cutoffs_;
    bool keep_dummy_chains_;
    ConfigurationScratch scratch_;
    Configuration lc_m_;
    const Configuration* lazy_ = nullptr;
    void (*build_)(void*) = nullptr;
    void* build_context_ = nullptr;
    void ensure_built(const Configuration& lc)
    {
        if (&lc == lazy_ && lc.empty())
            build_(build_context_);
    }
    // comparator([e], [m]); skips building [m] when the sizes decide.
    int compare_configurations(const UnfoldEvent* e, const Configuration& lc_e,
                               const UnfoldEvent* m);
};

// Adds the rule for events of dummy transitions.
class StgAdequateOrder : public AdequateOrder {
public:
    using AdequateOrder::AdequateOrder;
    int compare(const UnfoldEvent* e, const Configuration& lc_e, const UnfoldEvent* m) override;

    // The checks read configurations whose maximal events are signal edges.
    // Such a configuration through cut-off e is matched by one through its
    // correspondent m (null: the empty configuration) only when m is no
    // dummy, or when e is a dummy whose output places are all m's: then
    // whatever follows e follows m too.
    bool keeps_states_visible(const UnfoldEvent* e, const UnfoldEvent* m) const;
};
