// Evaluation of decomposition candidates: how each sub-function would be
// implemented, usefulness, the chosen sub-function and the packed cost.
#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <variant>

#include "logic/bdd_conversions.h"
#include "logic/gate_library.h"
#include "model/stg_net.h"
#include "resolve/insertion_relations.h"
#include "resolve/signal_insertion.h"
#include "runtime/verbosity.h"
#include "synth/gate_setup.h"
#include "synth/logic_decomposition_task.h"

namespace {

// A remaining function of this form means the sub-function did all the work: the top gate would be
// left as a constant, a wire or an inverter.
bool function_is_trivial(const BddHandle& f)
{
    return f.is_constant() || is_literal(f);
}

// A MONOT pin that its matched gate implements needs no insertion.
bool monot_pin_done(const Decomposition& d, const SubFunction& s)
{
    return d.kind == MONOT && s.extra_acknowledgements == 0 && s.is_implementable() && s.match.gate;
}

// Null when the variant holds another kind of transformation, so callers test the result. The
// pointer looks into the insertion and lives no longer than it.
const std::vector<SignalInsertion>* insertion_records(const SubfunctionInsertion& insertion)
{
    return std::get_if<std::vector<SignalInsertion>>(&insertion.transformation);
}

// An insertion whose new transitions all directly follow the transitions of
// one signal, every transition of that signal followed so, makes a delayed
// copy of that signal (or of its complement): the sub-function is that
// signal's literal on every reachable state, and the insertion only adds a
// buffer. Chosen as the next step, it would find the same decomposition
// again over the copy, one step further down the chain. (A gate tree still
// inserts such a wire: the STG then acknowledges it.)
bool insertion_copies_a_signal(const SubfunctionInsertion& insertion, const StgNet& net)
{
    const std::vector<SignalInsertion>* list = insertion_records(insertion);
    if (!list || list->empty())
        return false;
    const Signal* copied = nullptr;
    std::vector<const StgTransition*> followed;
    for (const SignalInsertion& r : *list) {
        if (!r.is_sequential())
            return false;
        // The first transition seen fixes the signal; a later one of another signal, in this
        // record or a following one, ends the search.
        for (const StgTransition* t : insertion_visit_a(r)) {
            if (copied && t->signal != copied)
                return false;
            copied = t->signal;
            followed.push_back(t);
        }
    }
    if (!copied || signal_is_dummy(copied))
        return false;
    // A transition of the signal that nothing follows would leave the new signal unchanged there.
    // With a+, a- and a+/1 in the net but only a+ and a- followed, the insertion is no copy of a.
    for (const StgTransition* t : net.transitions)
        if (t->signal == copied && std::find(followed.begin(), followed.end(), t) == followed.end())
            return false;
    return true;
}

// A collapsed decomposition has no top gate, so its function is priced by literals. The other
// kinds must have their gate set here, as value() throws on an empty optional.
double top_area(const Decomposition& d, const GateLibrary& library)
{
    return d.kind == COLLAPSED ? literal_area_estimate(d.collapsed_function, library.costs())
                               : library.class_min_area(d.gate.value());
}

// Area in half inverters, rounded down and capped at 31 so that it fits a five-bit field of the
// cost. With an inverter area of 2, x = 5 gives 5 and x = 40 gives 31.
uint64_t quantise(double x, const GateLibraryCosts& costs)
{
    const double q = 2.0 * x / costs.inverter_area;
    // Written as a negation so that a NaN gives 0 too, along with zero and negative areas.
    if (!(q > 0.0))
        return 0;
    return std::min<uint64_t>(static_cast<uint64_t>(q), 31);
}

}  // namespace

namespace {

// Bounds the memory of the kept matches.
constexpr size_t kMaxKeptMatches = 1 << 14;

}  // namespace

// Matches are kept under the node numbers of the four covers and the excluded gates. The
// exclusions are compared as a sequence, so the same gates in another order make a separate entry.
GateMatch LogicDecompositionTask::library_match(const BDDCover& cover,
                                                const std::vector<GateId>& excluded)
{
    if (verbose_at(5))
        return match_function_to_gates(matcher_, cover, excluded);
    std::pair<std::array<int, 4>, std::vector<GateId>> key{
        {cover.er_plus.node(), cover.qr_plus.node(), cover.er_minus.node(), cover.qr_minus.node()},
        excluded};
    auto found = library_matches_.find(key);
    if (found != library_matches_.end())
        return found->second.match;
    // A full table is emptied as a whole. Results are returned by value, so matches handed out
    // earlier are unaffected.
    if (library_matches_.size() >= kMaxKeptMatches)
        library_matches_.clear();
    GateMatch m = match_function_to_gates(matcher_, cover, excluded);
    // The entry holds the cover as well as the match: its handles keep the nodes referenced, so a
    // node number in the key cannot come to mean another function while the entry stands.
    library_matches_.emplace(std::move(key), KeptMatch{cover, m});
    return m;
}

// Variable i of the gate's covers stands for pin i. Pins listed in replaced take their
// sub-function, the others stay auxiliary variables: with three pins and the second replaced, the
// substitution is aux 0, f1, aux 2.
BDDCover LogicDecompositionTask::compose_gate(const Decomposition& d,
                                              const std::vector<const SubFunction*>& replaced)
{
    const BDDCover& covers = gate_functions_.at(d.gate.value());
    std::vector<BddHandle> substitution;
    grow_aux_variables(d.subfunctions.size());
    for (size_t i = 0; i < d.subfunctions.size(); ++i)
        substitution.push_back(aux_variable(i));
    // The pin is found by pointer difference, so each pointer must point into d.subfunctions
    // itself, not into a copy.
    for (const SubFunction* s : replaced)
        substitution[static_cast<size_t>(s - d.subfunctions.data())] = s->function;
    return bdd_cover_compose(covers, substitution);
}

// What is left of the signal's function once s is a signal of its own: s becomes auxiliary
// variable 0 and the other sub-functions are composed into the top gate. A collapsed decomposition
// returns its whole function, whichever s is given.
BddHandle LogicDecompositionTask::remaining_function(const Decomposition& d, const SubFunction& s)
{
    if (d.kind == COLLAPSED)
        return d.collapsed_function;
    // Working on a copy leaves d unchanged. The pointers gathered below lead into the copy, so
    // compose_gate must be given the copy too.
    Decomposition copy(d);
    const size_t position = static_cast<size_t>(&s - d.subfunctions.data());
    copy.subfunctions[position].function = aux_variable(0);
    std::vector<const SubFunction*> all;
    for (const SubFunction& f : copy.subfunctions)
        all.push_back(&f);
    BDDCover c = compose_gate(copy, all);
    if (!library_.is_sequential(*d.gate))
        return c.er_plus;
    // A sequential gate's next value depends on its present one: qr_plus applies while the signal
    // is 1, er_plus while it is 0. With er_plus = ab and qr_plus = a + b this gives ab + s(a + b).
    return bdd_ite(signal_variable(d.signal), c.qr_plus, c.er_plus);
}

// Needs the match, insertion and acknowledgement count of each sub-function, so
// evaluate_decomposition fills those first. For kinds other than MONOT the insertions must also be
// compatible with one another, since they would be made together.
bool LogicDecompositionTask::check_directly_implementable(const Decomposition& d) const
{
    if (d.kind == COLLAPSED)
        return false;
    for (const SubFunction& s : d.subfunctions)
        if (!s.is_implementable() || s.extra_acknowledgements != 0 || !s.match.gate)
            return false;
    if (d.kind == MONOT)
        return true;
    std::vector<const SignalInsertion*> records;
    for (const SubFunction& s : d.subfunctions) {
        if (s.is_trivial() || !s.insertion)
            continue;
        if (const auto* list = insertion_records(*s.insertion))
            for (const SignalInsertion& i : *list)
                records.push_back(&i);
    }
    return insertions_compatible(records);
}

// Reads directly_implementable, which must be set before. A decomposition with at most one
// sub-function passes without further tests.
bool LogicDecompositionTask::check_useful(Decomposition& d)
{
    if (d.subfunctions.size() <= 1)
        return true;
    for (const SubFunction& s : d.subfunctions)
        if (s.function.is_constant())
            return false;
    const unsigned own = signal_variable(d.signal).top_index();
    for (const SubFunction& s : d.subfunctions) {
        if (is_literal(s.function)) {
            // A pin fed by the signal itself is refused on a sequential gate, which holds its
            // state already, and when no gate is set. A combinational gate may take it as
            // feedback.
            if (s.function.top_index() == own && d.kind != COLLAPSED &&
                (!d.gate || library_.is_sequential(*d.gate)))
                return false;
            continue;
        }
        // Progress is required: with a literal count of 4, a sub-function of 3 literals passes and
        // one of 4 is refused.
        if (bdd_literal_count(s.function) >= d.literal_count)
            return false;
        if (d.kind != COLLAPSED && function_is_trivial(remaining_function(d, s)))
            return false;
    }
    if (d.directly_implementable)
        return true;
    // Without a direct implementation there must be something to insert next, and a finished MONOT
    // pin does not count.
    for (const SubFunction& s : d.subfunctions)
        if (s.insertion && !monot_pin_done(d, s))
            return true;
    return false;
}

// Returns a pointer into d.subfunctions, valid while that vector is not reallocated. Null can also
// come back for a useful decomposition, for instance when the insertions left merely copy signals.
SubFunction* LogicDecompositionTask::choose_subfunction(Decomposition& d)
{
    if (d.directly_implementable || !d.useful)
        return nullptr;
    SubFunction* best = nullptr;
    bool best_reduces = false;
    for (SubFunction& c : d.subfunctions) {
        if (c.is_trivial() || monot_pin_done(d, c) || !c.insertion ||
            insertion_copies_a_signal(*c.insertion, model()))
            continue;
        const bool reduces = bdd_literal_count(remaining_function(d, c)) < d.literal_count;
        if (!best) {
            best = &c;
            best_reduces = reduces;
            continue;
        }
        // The criteria apply in turn, a later one deciding only when the earlier ones tie. An
        // implementable candidate with 3 extra acknowledgements thus beats a non-implementable one
        // with none. The last criterion prefers the larger area, and on a full tie the earlier
        // sub-function stays.
        bool better = false;
        if (c.is_implementable() != best->is_implementable())
            better = c.is_implementable();
        else if (reduces != best_reduces)
            better = reduces;
        else if (c.extra_acknowledgements != best->extra_acknowledgements)
            better = c.extra_acknowledgements < best->extra_acknowledgements;
        else if (c.match.gate.has_value() != best->match.gate.has_value())
            better = c.match.gate.has_value();
        else if (c.insertion->total_cost() != best->insertion->total_cost())
            better = c.insertion->total_cost() < best->insertion->total_cost();
        else
            better = c.area(library_) > best->area(library_);
        if (better) {
            best = &c;
            best_reduces = reduces;
        }
    }
    return best;
}

// The steps at the end build on each other: usefulness reads the direct flag, the choice reads
// both, and the cost reads all three.
void LogicDecompositionTask::evaluate_decomposition(Decomposition& d)
{
    for (SubFunction& s : d.subfunctions) {
        // Trivial sub-functions are matched too, because the direct check asks for a gate on every
        // pin.
        s.match = library_match(BDDCover(s.function, bdd_not(s.function)));
        if (!s.is_trivial()) {
            const BddHandle g = remaining_function(d, s);
            std::unique_ptr<SubfunctionInsertion> found =
                insert_subfunction(s.function, d.signal, true, g);
            // The retry changes only the flag, and its result replaces the first one whatever it
            // is. MONOT keeps the outcome of the first call.
            if (d.kind != MONOT && (!found || !found->expected_implementation))
                found = insert_subfunction(s.function, d.signal, false, g);
            s.insertion = std::move(found);
        }
        s.extra_acknowledgements = 0;
        // One acknowledgement is taken as the normal price, so 3 count as 2 extra. The subtraction
        // is unsigned and relies on a count of at least 1.
        if (d.kind != MONOT && !s.is_trivial() && s.insertion)
            s.extra_acknowledgements = static_cast<uint32_t>(s.insertion->acknowledgements) - 1;
    }
    d.directly_implementable = check_directly_implementable(d);
    d.useful = check_useful(d);
    d.chosen = choose_subfunction(d);
    compute_decomposition_cost(d);
}

// Lower is better. Yes/no criteria take bits 31 to 28, then come non-splittable area (27 to 23),
// extra acknowledgements (22 to 20) and non-mappable area (19 to 15). The fields do not overlap,
// so the sum cannot carry from one into the next.
void LogicDecompositionTask::compute_decomposition_cost(Decomposition& d)
{
    if (!d.useful) {
        d.total_cost = DBL_MAX;
        return;
    }
    const bool direct = d.directly_implementable;
    const uint64_t not_direct = direct ? 0 : uint64_t{1} << 31;
    // Also set when nothing was chosen, which a useful decomposition does not rule out.
    const uint64_t not_expected =
        !direct && !(d.chosen && d.chosen->is_implementable()) ? uint64_t{1} << 30 : 0;
    uint64_t not_reduced = 0;
    if (!direct && d.chosen &&
        bdd_literal_count(remaining_function(d, *d.chosen)) >= d.literal_count)
        not_reduced = uint64_t{1} << 29;
    const uint64_t not_local = d.is_local() ? 0 : uint64_t{1} << 28;

    double a_area = 0.0;
    if (!direct) {
        a_area = top_area(d, library_);
        for (const SubFunction& s : d.subfunctions) {
            const bool matched = s.match.gate.has_value();
            // Sub-functions that are finished, or that an insertion can implement, are not part of
            // the area still to be split.
            if ((s.extra_acknowledgements == 0 && s.is_implementable() && matched) ||
                (s.is_implementable() && s.insertion))
                continue;
            a_area += s.area(library_);
        }
        if (d.kind != COLLAPSED) {
            std::vector<const SubFunction*> open;
            for (const SubFunction& s : d.subfunctions)
                if (!s.is_implementable())
                    open.push_back(&s);
            // The open sub-functions are folded into the top gate while implementable ones stay as
            // variables. For an AND of an implementable pin x and an open pin bc, a gate matching
            // xbc brings the area to 0.
            if (open.empty() || library_match(compose_gate(d, open)).gate)
                a_area = 0.0;
        }
    }
    const uint64_t extra =
        direct || !d.chosen ? 0 : std::min<uint32_t>(d.chosen->extra_acknowledgements, 7);
    double m_area =
        d.kind == COLLAPSED ? literal_area_estimate(d.collapsed_function, library_.costs()) : 0.0;
    for (const SubFunction& s : d.subfunctions)
        if (!s.match.gate && !s.function.is_constant())
            m_area += literal_area_estimate(s.function, library_.costs());
    uint64_t insertion_cost = 0;
    // The divisor scales the cost to the net, and its + 1 rules out a division by zero. A total
    // cost of 250 with dummies_begin = 9 gives 25, which adds 2.5 to the final cost.
    if (!direct && d.chosen && d.chosen->insertion)
        insertion_cost =
            d.chosen->insertion->total_cost() / (static_cast<uint64_t>(model().dummies_begin) + 1);
    double t_area = top_area(d, library_) + (d.inverted ? library_.costs().inverter_area : 0.0);
    for (const SubFunction& s : d.subfunctions)
        t_area += s.area(library_);

    // For a local candidate that is not direct, with an implementable choice that reduces
    // literals, 2 extra acknowledgements and both areas 0, this is 2^31 + 2 * 2^20 = 2149580800.
    const uint64_t priority = not_direct + not_expected + not_reduced + not_local +
                              (quantise(a_area, library_.costs()) << 23) + (extra << 20) +
                              (quantise(m_area, library_.costs()) << 15);
    // The two added terms settle ties between equal priorities. The lowest priority field steps by
    // 2^15, so they stay subordinate while their sum is below 32768.
    d.total_cost = static_cast<double>(priority) + 0.1 * static_cast<double>(insertion_cost) +
                   2.0 * t_area / library_.costs().inverter_area;

    print_verbose(3, [&] {
        return "\n Evaluating the cost of decomposition\n" + decomposition_to_string(d) +
               format_message(
                   "\n\tnot directly implementable=%d\n\tchosen not expected=%d\n\tnot reduced "
                   "literals=%d\n\tnot local=%d\n\tnon-splittable area=%g\n\textra "
                   "acknowledgements=%llu\n\tnon-mappable area=%g\n\tinsertion cost=%llu\n\ttotal area=%g",
                   not_direct != 0, not_expected != 0, not_reduced != 0, not_local != 0, a_area,
                   static_cast<unsigned long long>(extra), m_area,
                   static_cast<unsigned long long>(insertion_cost), t_area);
    });
}
