/*
 * Compares the local configuration of a new event with that of an earlier one, to tell whether one
 * can be cut off in favour of the other. A comparator returns -1 or 1 when the first configuration
 * is below or above the second, and 0 when the order does not decide. AdequateOrder settles what
 * it can from the stored sizes and builds event lists just for the rest. The STG variant then
 * turns some decided results into 0, where cutting off at a dummy event is not allowed. The two
 * finest orders leave no ties in a safe net, so a tie there ends in the unsafe-net report.
 */
#include "unfold/adequate_order.h"

#include <algorithm>

#include "runtime/messages.h"

namespace {

// Compares instead of subtracting, as an unsigned difference would wrap around.
int size_sign(size_t a, size_t b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

// std::includes needs sorted ranges, so both are copied and sorted by pointer; the callers' lists
// keep their own order.
bool includes(const Configuration& big, const Configuration& small)
{
    Configuration x(big), y(small);
    std::sort(x.begin(), x.end());
    std::sort(y.begin(), y.end());
    return std::includes(x.begin(), x.end(), y.begin(), y.end());
}

// Proper inclusion only: configurations of equal size, or with neither inside the other, give 0.
int order_size_inclusion(const Configuration& a, const Configuration& b, const UnfoldNet&)
{
    if (a.size() == b.size())
        return 0;
    if (a.size() < b.size())
        return includes(b, a) ? -1 : 0;
    return includes(a, b) ? 1 : 0;
}

int order_size(const Configuration& a, const Configuration& b, const UnfoldNet&)
{
    return size_sign(a.size(), b.size());
}

// Length decides first, then the first differing entry: {5} is below {1, 2}, and {1, 3} is above
// {1, 2}.
int compare_sequences(const std::vector<uint32_t>& x, const std::vector<uint32_t>& y)
{
    if (x.size() != y.size())
        return size_sign(x.size(), y.size());
    for (size_t i = 0; i < x.size(); ++i)
        if (x[i] != y[i])
            return x[i] < y[i] ? -1 : 1;
    return 0;
}

// One entry per event, so repeated transitions stay: events of transitions 3, 1 and 3 give {1, 3,
// 3}.
std::vector<uint32_t> parikh(const Configuration& c)
{
    std::vector<uint32_t> v;
    v.reserve(c.size());
    for (const UnfoldEvent* e : c)
        v.push_back(e->transition);
    std::sort(v.begin(), v.end());
    return v;
}

int order_size_parikh(const Configuration& a, const Configuration& b, const UnfoldNet&)
{
    if (a.size() != b.size())
        return size_sign(a.size(), b.size());
    return compare_sequences(parikh(a), parikh(b));
}

// (Foata level, transition) pairs sorted ascending. The level of an event
// in any configuration holding it is its depth.
std::vector<uint64_t> foata_form(const Configuration& c)
{
    std::vector<uint64_t> v;
    v.reserve(c.size());
    // With the level in the upper half, a plain integer sort orders by level and then by
    // transition. Level 2 and transition 5 give 0x200000005.
    for (const UnfoldEvent* e : c)
        v.push_back((uint64_t(e->depth) << 32) | e->transition);
    std::sort(v.begin(), v.end());
    return v;
}

// Compares level by level: the configuration with fewer events on the level is lower, and with
// equal counts the first differing transition decides. If a has two events on level 1 and b has
// one there and one on level 2, the result is 1.
int compare_foata(const Configuration& a, const Configuration& b)
{
    std::vector<uint64_t> x = foata_form(a), y = foata_form(b);
    size_t i = 0, j = 0;
    while (i < x.size()) {
        uint64_t level = x[i] >> 32;
        size_t ie = i, je = j;
        while (ie < x.size() && (x[ie] >> 32) == level)
            ++ie;
        while (je < y.size() && (y[je] >> 32) == level)
            ++je;
        if (ie - i != je - j)
            return ie - i < je - j ? -1 : 1;
        for (size_t k = 0; k < ie - i; ++k) {
            uint32_t tx = uint32_t(x[i + k]), ty = uint32_t(y[j + k]);
            if (tx != ty)
                return tx < ty ? -1 : 1;
        }
        // The counts on this level were equal, so both positions move past it together.
        i = ie;
        j = je;
    }
    return j < y.size() ? -1 : 0;
}

int order_size_parikh_foata(const Configuration& a, const Configuration& b, const UnfoldNet& net)
{
    int r = order_size_parikh(a, b, net);
    if (r != 0)
        return r;
    r = compare_foata(a, b);
    if (r != 0)
        return r;
    // Same size, same transitions and same Foata form: in a safe net two distinct configurations
    // cannot agree in all three. The call does not return.
    report_unsafe_net(a, b, net);
}

// Lists for each place the transitions that touch it, in index order of the events. The table
// reaches up to the highest place touched, so two configurations can give tables of different
// length.
std::vector<std::vector<uint32_t>> place_traces(const Configuration& c, const UnfoldNet& net)
{
    Configuration order(c);
    sort_by_index(order);
    std::vector<std::vector<uint32_t>> table;
    for (const UnfoldEvent* e : order) {
        const UnfoldNet::TransitionInfo& t = net.transitions[e->transition];
        for (uint32_t p : t.preset) {
            if (p >= table.size())
                table.resize(p + 1);
            table[p].push_back(e->transition);
        }
        for (uint32_t p : t.postset) {
            // A place both read and refilled was entered through the preset already. A transition
            // with preset {1} and postset {1, 2} adds one entry to place 1 and one to place 2. The
            // search needs a sorted preset.
            if (std::binary_search(t.preset.begin(), t.preset.end(), p))
                continue;
            if (p >= table.size())
                table.resize(p + 1);
            table[p].push_back(e->transition);
        }
    }
    return table;
}

int order_size_place_traces(const Configuration& a, const Configuration& b, const UnfoldNet& net)
{
    if (a.size() != b.size())
        return size_sign(a.size(), b.size());
    std::vector<std::vector<uint32_t>> x = place_traces(a, net), y = place_traces(b, net);
    // Stands for the trace of a place beyond the end of the shorter table, which no event of that
    // configuration touches.
    static const std::vector<uint32_t> empty;
    size_t n = std::max(x.size(), y.size());
    for (size_t p = 0; p < n; ++p) {
        int r = compare_sequences(p < x.size() ? x[p] : empty, p < y.size() ? y[p] : empty);
        if (r != 0)
            return r;
    }
    report_unsafe_net(a, b, net);
}

}  // namespace

// Indexed by the order number, so the positions have to match the ORDER_ constants and the bound
// in the constructor.
const OrderComparator ORDER_COMPARATORS[5] = {
    order_size_inclusion,    order_size, order_size_parikh, order_size_parikh_foata,
    order_size_place_traces,
};

// Looks for two conditions of the same place among those that the events common to a and b produce
// and do not consume. Such a pair marks the place twice, and the events leading to both make the
// trace. Configuration a must not be empty, since the fallback reads its last event.
[[noreturn]] void report_unsafe_net(const Configuration& a, const Configuration& b,
                                    const UnfoldNet& net)
{
    Configuration sa(a), sb(b);
    std::sort(sa.begin(), sa.end());
    std::sort(sb.begin(), sb.end());
    Configuration common;
    std::set_intersection(sa.begin(), sa.end(), sb.begin(), sb.end(), std::back_inserter(common));
    std::vector<const UnfoldCondition*> consumed, cut;
    for (const UnfoldEvent* e : common)
        consumed.insert(consumed.end(), e->preset.begin(), e->preset.end());
    std::sort(consumed.begin(), consumed.end());
    for (const UnfoldEvent* e : common)
        for (const UnfoldCondition* c : e->postset)
            if (!std::binary_search(consumed.begin(), consumed.end(), c))
                cut.push_back(c);
    // Brings conditions of the same place next to each other, so comparing neighbours finds a
    // double one.
    std::stable_sort(
        cut.begin(), cut.end(),
        [](const UnfoldCondition* x, const UnfoldCondition* y) { return x->place < y->place; });
    for (size_t i = 0; i + 1 < cut.size(); ++i) {
        if (cut[i]->place != cut[i + 1]->place)
            continue;
        ConfigurationScratch scratch(net);
        Configuration trace, part;
        scratch.local_configuration(cut[i]->producer, trace);
        scratch.local_configuration(cut[i + 1]->producer, part);
        trace.insert(trace.end(), part.begin(), part.end());
        // The two pasts can share events. Sorting by pointer lets unique remove the duplicates,
        // and the sort by index then gives the order used for the trace.
        std::sort(trace.begin(), trace.end());
        trace.erase(std::unique(trace.begin(), trace.end()), trace.end());
        sort_by_index(trace);
        report_fatal_and_exit(
            not_safe_message(net.places[cut[i]->place].name, format_event_labels(net, trace)));
    }
    // No place holds two conditions of the common cut: name the first input
    // place of a's last event and give a as the trace.
    Configuration trace(a);
    sort_by_index(trace);
    const UnfoldNet::TransitionInfo& t = net.transitions[trace.back()->transition];
    // A transition without input places is named by its first output place, and one without either
    // by place 0.
    uint32_t place = t.preset.empty() ? (t.postset.empty() ? 0 : t.postset[0]) : t.preset[0];
    std::string name = net.places.empty() ? std::string() : net.places[place].name;
    report_fatal_and_exit(not_safe_message(name, format_event_labels(net, trace)));
}

// An order above 4 falls back to ORDER_SIZE_PARIKH_FOATA. The comparator is looked up with the
// member order_, not the argument, so order_ has to be declared before comparator_.
AdequateOrder::AdequateOrder(const UnfoldNet& net, uint32_t order, bool dummy_cutoffs,
                             bool keep_dummy_chains)
    : net_(net),
      order_(order <= 4 ? order : ORDER_SIZE_PARIKH_FOATA),
      comparator_(ORDER_COMPARATORS[order_]),
      dummy_cutoffs_(dummy_cutoffs),
      keep_dummy_chains_(keep_dummy_chains),
      scratch_(net, ConfigurationScratch::ConfigurationsOnly{})
{
}

// Takes over the settings, but starts its own count at zero and builds its own scratch space
// instead of sharing the other's.
AdequateOrder::AdequateOrder(const AdequateOrder& other)
    : decisive_comparisons(0),
      net_(other.net_),
      order_(other.order_),
      comparator_(other.comparator_),
      dummy_cutoffs_(other.dummy_cutoffs_),
      keep_dummy_chains_(other.keep_dummy_chains_),
      scratch_(other.net_, ConfigurationScratch::ConfigurationsOnly{})
{
}

int AdequateOrder::compare_configurations(const UnfoldEvent* e, const Configuration& lc_e,
                                          const UnfoldEvent* m)
{
    // Apart from the inclusion order, all orders rank by size first, so different sizes settle the
    // result without the event lists.
    if (order_ != ORDER_SIZE_INCLUSION && e->local_size != m->local_size)
        return e->local_size < m->local_size ? -1 : 1;
    if (order_ == ORDER_SIZE_INCLUSION && e->local_size == m->local_size)
        return 0;
    if (order_ == ORDER_SIZE)
        return 0;
    // The event lists are needed from here on. lc_m_ is a member reused as a buffer, so its
    // contents last until the next comparison that gets this far.
    ensure_built(lc_e);
    scratch_.local_configuration(m, lc_m_);
    return comparator_(lc_e, lc_m_, net_);
}

// A null m stands for the empty configuration, which lies below that of any event.
int AdequateOrder::compare(const UnfoldEvent* e, const Configuration& lc_e, const UnfoldEvent* m)
{
    return m == nullptr ? 1 : compare_configurations(e, lc_e, m);
}

int StgAdequateOrder::compare(const UnfoldEvent* e, const Configuration& lc_e, const UnfoldEvent* m)
{
    if (m == nullptr) {
        // The empty configuration is below every other one; a dummy event
        // that returns to the initial state is cut off only when every event
        // of [e] is a dummy, as against any other member.
        if (dummy_cutoffs_ || !net_.transitions[e->transition].dummy)
            return 1;
        // An event with three events in its local configuration, all dummies, gives 1; with two
        // dummies among the three it gives 0.
        return e->local_dummies == e->local_size ? 1 : 0;
    }
    int r = compare_configurations(e, lc_e, m);
    if (r == 0 || dummy_cutoffs_)
        return r;
    // Here m is the one above, so m would be cut off in favour of e. That is refused when m is a
    // dummy, or when dummy chains are kept and the visibility test fails.
    if (r < 0)
        return net_.transitions[m->transition].dummy ||
                       (keep_dummy_chains_ && !keeps_states_visible(m, e))
                   ? 0
                   : r;
    // The first argument is the event that would be cut off and the second the one that stays,
    // hence the swapped order against the call above.
    if (keep_dummy_chains_ && !keeps_states_visible(e, m))
        return 0;
    if (!net_.transitions[e->transition].dummy)
        return r;
    ensure_built(lc_e);
    // A dummy e is cut off just when m lies in its past and the events added since m are all
    // dummies. Sizes 7 and 5 with 4 and 2 dummies differ by two each, so r stands; with 3 dummies
    // in e the result is 0.
    bool m_in_e = std::find(lc_e.begin(), lc_e.end(), m) != lc_e.end();
    if (m_in_e && e->local_dummies - m->local_dummies == e->local_size - m->local_size)
        return r;
    return 0;
}

// Holds without further test when m is null or not a dummy. Otherwise e has to be a dummy too,
// with output places all among those of m. std::includes needs both postsets sorted.
bool StgAdequateOrder::keeps_states_visible(const UnfoldEvent* e, const UnfoldEvent* m) const
{
    if (m == nullptr || !net_.transitions[m->transition].dummy)
        return true;
    const UnfoldNet::TransitionInfo& te = net_.transitions[e->transition];
    const UnfoldNet::TransitionInfo& tm = net_.transitions[m->transition];
    return te.dummy && std::includes(tm.postset.begin(), tm.postset.end(), te.postset.begin(),
                                     te.postset.end());
}
