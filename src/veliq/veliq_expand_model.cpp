// Evaluators that read the loaded model: node references, names and
// patterns, structural operators, node predicates and configuration atoms.
#include <algorithm>
#include <cctype>
#include <type_traits>
// GCC 12 reports a false maybe-uninitialized inside <regex>'s compiler
// (clang has no such warning).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "model/conditions_by_place.h"
#include "model/configuration.h"
#include "model/event_triggers.h"
#include "model/node_predicates.h"
#include "model/stg_check.h"
#include "veliq/veliq_configurations.h"
#include "veliq/veliq_expand_internal.h"
#include "veliq/veliq_printer.h"

namespace {

// Patterns longer than this, or with a repeat count above the bound, are
// refused before compiling: they would make the matcher's automaton huge.
constexpr size_t kMaxPatternLength = 1024;
// The bound is inclusive: a count of 1000 is accepted and 1001 is refused.
constexpr unsigned long kMaxRepeatCount = 1000;

// Gives ModelEvaluator the node types of model M plus two compile-time flags. The flags drive the
// "if constexpr" branches, so code that needs signals or a single producer per condition is
// compiled just for the models that have them.
template <class M>
struct ModelTraits : VeliqModelTypes<M> {
    static constexpr bool stg = std::is_same_v<M, StgPrefix>;
    static constexpr bool merged = std::is_same_v<M, PnMergedProcess>;
};

// This non-template overload wins over the template below for merged-process conditions. Such a
// condition can have several producers, so one cut-off producer is not enough to rule it out.
bool condition_never_marked(const MpCondition* c)
{
    return all_producers_cut_off(c);
}
// A prefix condition has at most one producer. A null producer gives false here, so a condition
// without a producing event stays a real atom.
template <class ConditionT>
bool condition_never_marked(const ConditionT* c)
{
    return c->producer != nullptr && c->producer->cutoff.is_cutoff();
}
// The two overloads hide how producers are stored (a list in a merged process, one nullable
// pointer in a prefix), so node_values can ask for a condition's preset in the same way for each
// model.
void append_producers(const MpCondition* c, std::vector<VeliqExpr>& out)
{
    for (const MpEvent* e : c->producers)
        out.push_back(make_veliq_event(e));
}
template <class ConditionT>
void append_producers(const ConditionT* c, std::vector<VeliqExpr>& out)
{
    if (c->producer != nullptr)
        out.push_back(make_veliq_event(c->producer));
}

std::string printed(const VeliqExpr& e)
{
    return veliq_expr_to_string(e);
}

// Prints the whole node into the message. Callers write "e = fail_with_node(..., e)": the text is
// finished before the assignment replaces the node it describes.
VeliqExpr fail_with_node(const char* prefix, const VeliqExpr& e)
{
    return make_veliq_fail(prefix + printed(e));
}

// Shorter names first, names of equal length byte by byte.
bool name_less(const std::string& a, const std::string& b)
{
    // Comparing lengths first puts "p9" before "p10", which a plain byte comparison would reverse.
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

// Node numbers in VELIQ start at 1 while the lists start at 0. With five nodes, 5 gives list[4],
// and 0, -1 and 6 give null. The test for n < 1 comes first so that a negative number is not
// converted to a huge size_t.
template <class List>
auto node_by_number(const List& list, int32_t n) -> std::remove_cvref_t<decltype(list[0])>
{
    if (n < 1 || static_cast<size_t>(n) > list.size())
        return nullptr;
    return list[static_cast<size_t>(n) - 1];
}

// Binary search, so the list must already be sorted by name_less; with another order, existing
// names could be missed. Returns null when no node has exactly this name.
template <class List>
auto node_by_name(const List& list, const std::string& name)
    -> std::remove_cvref_t<decltype(list[0])>
{
    auto it =
        std::lower_bound(list.begin(), list.end(), name,
                         [](const auto* r, const std::string& n) { return name_less(r->name, n); });
    if (it == list.end() || (*it)->name != name)
        return nullptr;
    return *it;
}

// Finds a transition by its exact name first. A name that already carries a signal prefix gets no
// second chance; a bare name such as "a+" is then tried as "i.a+", "O.a+", "I.a+" and "d.a+", and
// the first hit wins, so the order of the prefixes decides between several candidates.
const StgTransition* stg_transition_by_name(const StgNet& stg, const std::string& name)
{
    if (const StgTransition* t = node_by_name(stg.transitions, name))
        return t;
    if (has_signal_prefix(name))
        return nullptr;
    for (const char* prefix : {"i.", "O.", "I.", "d."})
        if (const StgTransition* t = node_by_name(stg.transitions, prefix + name))
            return t;
    return nullptr;
}

// Compiles the pattern or returns false with the library's error text.
bool compile_pattern(const std::string& pattern, std::regex& re, std::string& error)
{
    if (pattern.size() > kMaxPatternLength) {
        error = "pattern longer than " + std::to_string(kMaxPatternLength) + " bytes";
        return false;
    }
    // Looks for repeat counts after each opening brace, before the library sees the pattern. For
    // "a{2,1500}" it reads 2, steps over the comma, reads 1500 and refuses the pattern.
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '{')
            continue;
        size_t j = i + 1;
        while (j < pattern.size() &&
               (std::isdigit(static_cast<unsigned char>(pattern[j])) || pattern[j] == ',')) {
            unsigned long count = 0;
            size_t k = j;
            while (k < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[k]))) {
                // The count is capped at 1000000, so a long run of digits cannot overflow; the cap
                // is far above kMaxRepeatCount, so a capped value is still refused.
                count = std::min<unsigned long>(
                    count * 10 + static_cast<unsigned long>(pattern[k] - '0'), 1000000);
                ++k;
            }
            if (count > kMaxRepeatCount) {
                error = "repeat count above " + std::to_string(kMaxRepeatCount);
                return false;
            }
            // If no digit was read, the character is a comma and is stepped over; otherwise the
            // scan jumps past the number. Either way j advances, so the loop ends.
            j = k == j ? j + 1 : k;
        }
    }
    try {
        // POSIX extended syntax applies. Groups need not be captured because callers ask just
        // whether a name matches.
        std::regex::flag_type flags = std::regex::extended | std::regex::nosubs;
#if defined(__GLIBCXX__)
        // Matching by state sets: time linear in the name, no deep recursion.
        flags |= std::regex_constants::__polynomial;
#endif
        // The library reports a malformed pattern by throwing; the handler turns that into an
        // error text, so that pattern() can make a fail value of it.
        re.assign(pattern, flags);
    } catch (const std::regex_error& x) {
        error = x.what();
        return false;
    }
    return true;
}

// The whole name has to match: the pattern "p1" does not select "p10", while "p1.*" selects both
// "p1" and "p10".
bool name_matches(const std::regex& re, const std::string& name)
{
    return std::regex_match(name, re);
}

// The whole name, or without its legacy signal prefix.
bool transition_name_matches(const std::regex& re, const std::string& name)
{
    if (name_matches(re, name))
        return true;
    // The prefix is two characters long, such as "i.", so the pattern "a.*" also selects a
    // transition named "i.a+".
    return has_signal_prefix(name) && name_matches(re, name.substr(2));
}

// Rewrites one node over a model of type M. Operands are read as finished values (numbers,
// strings, node references or lists) and are not expanded here, so they must have been evaluated
// before. The object holds just references, which makes it cheap to create for each node.
template <class M>
class ModelEvaluator {
    using T = ModelTraits<M>;
    using ConditionT = typename T::ConditionT;
    using EventT = typename T::EventT;
    using PlaceT = typename T::PlaceT;
    using TransitionT = typename T::TransitionT;

public:
    ModelEvaluator(VeliqEnvironment& env, const M& model) : env_(env), model_(model) {}

    // Dispatches on the kind and replaces e by its result in place. Kinds without a case are left
    // unchanged.
    void evaluate(VeliqExpr& e)
    {
        VeliqExprKind kind = e.kind();
        switch (kind) {
            case VELIQ_STATE:
            case VELIQ_ENABLED:
            case VELIQ_NEXT:
                atom(e);
                return;
            case VELIQ_CONDITION_AT:
            case VELIQ_EVENT_AT:
            case VELIQ_PLACE_AT:
            case VELIQ_TRANSITION_AT:
            case VELIQ_SIGNAL_AT:
                reference(e);
                return;
            case VELIQ_PLACES_MATCHING:
            case VELIQ_TRANSITIONS_MATCHING:
            case VELIQ_SIGNALS_MATCHING:
                pattern(e);
                return;
            case VELIQ_NUMBER_OF:
                // The stored index starts at 0, so adding 1 gives the number that node_by_number
                // accepts: index 0 becomes 1, and looking up 1 returns the same node.
                e = make_veliq_number(static_cast<int32_t>(operand(e).ref().index + 1));
                return;
            case VELIQ_NAME_OF:
                e = make_veliq_string(*operand(e).ref().name);
                return;
            case VELIQ_TO_STRING:
                // Uses the same printer as the failure messages, so a value reads the same in
                // both.
                e = make_veliq_string(printed(operand(e)));
                return;
            case VELIQ_LENGTH:
                // Counts bytes, so a letter encoded in two UTF-8 bytes adds 2.
                e = make_veliq_number(static_cast<int32_t>(operand(e).text().size()));
                return;
            case VELIQ_DOWNCLOSE:
            case VELIQ_TRIGGERS:
                causal_past(e);
                return;
            case VELIQ_IS_CUTOFF:
                e = make_veliq_bool(event_is_cutoff(operand(e).template record<EventT>()));
                return;
            case VELIQ_IS_INIT:
                is_init(e);
                return;
            case VELIQ_IS_INPUT:
            case VELIQ_IS_OUTPUT:
            case VELIQ_IS_INTERNAL:
            case VELIQ_IS_DUMMY:
            case VELIQ_IS_LOCAL:
                signal_kind_test(e);
                return;
            case VELIQ_IS_PLUS:
            case VELIQ_IS_MINUS:
                sign_test(e);
                return;
            case VELIQ_CARD:
                // Counts the list's entries, which equals the size of the set as long as the list
                // holds no duplicates.
                e = make_veliq_number(static_cast<int32_t>(operand(e).list()->operands.size()));
                return;
            case VELIQ_PRESET:
            case VELIQ_POSTSET:
            case VELIQ_CONDITIONS_OF:
            case VELIQ_EVENTS_OF:
            case VELIQ_PLACES_OF:
            case VELIQ_TRANSITIONS_OF:
            case VELIQ_SIGNALS_OF:
                structural(e);
                return;
            default:
                return;
        }
    }

private:
    // The returned reference points into e, so it must not be used after e has been assigned. The
    // evaluators below therefore build their result completely before they overwrite e.
    static const VeliqExpr& operand(const VeliqExpr& e) { return *veliq_unary_operand(e); }

    // Settles the atoms whose answer follows from the model alone: a state atom that can be false
    // only, or a dummy signal, which is a failure. The other atoms stay as they are and remain in
    // the expanded tree.
    void atom(VeliqExpr& e)
    {
        const VeliqExpr& x = operand(e);
        switch (x.kind()) {
            case VELIQ_CONDITION:
                // Only the state atom is folded; the enabled and next atoms over a condition are
                // kept.
                if (e.kind() == VELIQ_STATE &&
                    condition_never_marked(x.template record<ConditionT>()))
                    e = make_veliq_bool(false);
                return;
            case VELIQ_EVENT:
                // A cut-off event counts as not belonging to any configuration, so its state atom
                // becomes the constant false. Its enabled atom is kept, since a cut-off event may
                // still be enabled.
                if (e.kind() == VELIQ_STATE && event_is_cutoff(x.template record<EventT>()))
                    e = make_veliq_bool(false);
                return;
            case VELIQ_SIGNAL: {
                const Signal* s = x.template record<Signal>();
                if (!signal_is_dummy(s))
                    return;
                // The quoted name is copied once and then framed in the notation of the atom: $"x"
                // for state, @"x" for enabledness and "x"' for next state.
                std::string name = "\"" + s->name + "\"";
                if (e.kind() == VELIQ_STATE)
                    e = make_veliq_fail("Cannot refer to the state of a dummy signal in $" + name);
                else if (e.kind() == VELIQ_ENABLED)
                    e = make_veliq_fail(
                        "Cannot refer to the enabledness status of a dummy signal in @" + name);
                else
                    e = make_veliq_fail(
                        "Cannot compute the next-state function for a dummy signal in " + name +
                        "'");
                return;
            }
            default:
                return;
        }
    }

    // Looks up a node by number or name and replaces e with a reference to it. Conditions and
    // events are found by number; places, transitions and signals by either.
    void reference(VeliqExpr& e)
    {
        const VeliqExpr& x = operand(e);
        // The result is collected apart from e because x lives inside e, and because a failed
        // lookup still has to print the original node.
        VeliqExpr found;
        bool ok = false;
        bool by_number = x.kind() == VELIQ_NUMBER;
        switch (e.kind()) {
            case VELIQ_CONDITION_AT:
                if (const ConditionT* c = node_by_number(model_.conditions, x.number()))
                    found = make_veliq_condition(c), ok = true;
                break;
            case VELIQ_EVENT_AT:
                if (const EventT* ev = node_by_number(model_.events, x.number()))
                    found = make_veliq_event(ev), ok = true;
                break;
            case VELIQ_PLACE_AT: {
                const PlaceT* p = by_number ? node_by_number(model_.places, x.number())
                                            : node_by_name(model_.places, x.text());
                if (p != nullptr)
                    found = make_veliq_place(p), ok = true;
                break;
            }
            case VELIQ_TRANSITION_AT: {
                const TransitionT* t = nullptr;
                // A number means the position in the model's list for each model kind; the
                // fallback to prefixed names applies to names in an STG.
                if (by_number)
                    t = node_by_number(model_.transitions, x.number());
                else if constexpr (T::stg)
                    t = stg_transition_by_name(model_, x.text());
                else
                    t = node_by_name(model_.transitions, x.text());
                if (t != nullptr)
                    found = make_veliq_transition(t), ok = true;
                break;
            }
            default:
                if constexpr (T::stg) {
                    const Signal* s = by_number ? node_by_number(model_.signals, x.number())
                                                : find_signal(model_, x.text());
                    if (s != nullptr)
                        found = make_veliq_signal(s), ok = true;
                } else {
                    // Returns at once so that the general "There is no node" message below does
                    // not replace this more precise one.
                    e = fail_with_node("Valid only in STGs: ", e);
                    return;
                }
        }
        if (ok)
            e = std::move(found);
        else
            e = fail_with_node("There is no node ", e);
    }

    // Turns a pattern into the list of matching nodes. No match gives an empty list, whereas a
    // pattern that cannot be used gives a fail.
    void pattern(VeliqExpr& e)
    {
        if constexpr (!T::stg) {
            if (e.kind() == VELIQ_SIGNALS_MATCHING) {
                e = fail_with_node("Valid only in STGs: ", e);
                return;
            }
        }
        std::regex re;
        std::string error;
        std::vector<VeliqExpr> out;
        bool ok = compile_pattern(operand(e).text(), re, error);
        if (ok) {
            // The library may also throw while matching, for instance when it runs out of its
            // complexity budget, so the matching has its own handler. Matches gathered up to then
            // are dropped.
            try {
                collect_matches(e.kind(), re, out);
            } catch (const std::regex_error& x) {
                error = x.what();
                ok = false;
            }
        }
        if (!ok) {
            e = make_veliq_fail("Error in a regular expression \"" + printed(e) + "\": " + error);
            return;
        }
        // The list needs no veliq_make_set to remove duplicates: one pass over the model's nodes
        // adds each node at most once. The nodes keep the model's order.
        e = make_veliq_list(std::move(out));
    }

    void collect_matches(VeliqExprKind kind, const std::regex& re, std::vector<VeliqExpr>& out)
    {
        if (kind == VELIQ_PLACES_MATCHING) {
            for (const PlaceT* p : model_.places)
                if (name_matches(re, p->name))
                    out.push_back(make_veliq_place(p));
        } else if (kind == VELIQ_TRANSITIONS_MATCHING) {
            for (const TransitionT* t : model_.transitions)
                if (T::stg ? transition_name_matches(re, t->name) : name_matches(re, t->name))
                    out.push_back(make_veliq_transition(t));
        } else if constexpr (T::stg) {
            // Compiled for STGs only; for the other models pattern() has already answered the
            // signals kind with a fail.
            for (const Signal* s : model_.signals)
                if (name_matches(re, s->name))
                    out.push_back(make_veliq_signal(s));
        }
    }

    // Computes causal sets of events: the triggers or the local configuration of one event, or the
    // causal closure of a set. A merged process is refused, as these operators are defined for
    // branching processes.
    void causal_past(VeliqExpr& e)
    {
        if constexpr (T::merged) {
            e = fail_with_node("Operator can only be applied in a branching process: ", e);
        } else {
            const VeliqExpr& x = operand(e);
            std::vector<EventT*> events;
            if (x.kind() == VELIQ_EVENT) {
                // The model helpers take non-const event pointers, while value nodes hold const
                // ones, hence the cast.
                EventT* ev = const_cast<EventT*>(x.template record<EventT>());
                if (e.kind() == VELIQ_TRIGGERS) {
                    if constexpr (T::stg) {
                        // The call fills two lists, and the result is taken from the first; this
                        // one just receives the second. The predicate tells the helper which
                        // events are dummies.
                        std::vector<EventT*> others;
                        prepare_node_set(
                            ev, [](const StgEvent* y) { return event_is_dummy(y); }, events,
                            others);
                    } else {
                        events = prefix_event_triggers(ev);
                    }
                } else {
                    events = local_configuration(ev);
                }
            } else {
                for (const VeliqExpr& y : x.list()->operands)
                    events.push_back(const_cast<EventT*>(y.template record<EventT>()));
                // Closes the whole set in place in one call, so a predecessor shared by several
                // members does not need a separate merge here.
                causal_closure(events);
            }
            std::vector<VeliqExpr> out;
            for (const EventT* y : events)
                out.push_back(make_veliq_event(y));
            e = make_veliq_list(std::move(out));
        }
    }

    // Tests a node against the initial state: a condition is initial, a place holds a token, a
    // signal starts at 1, and an event or transition has its whole preset initially marked.
    void is_init(VeliqExpr& e)
    {
        const VeliqExpr& x = operand(e);
        bool value = false;
        switch (x.kind()) {
            case VELIQ_CONDITION:
                value = condition_is_initial(x.template record<ConditionT>());
                break;
            case VELIQ_EVENT: {
                // Starts from true, so an event with an empty preset counts as initially enabled.
                value = true;
                for (const ConditionT* c : x.template record<EventT>()->preset)
                    value = value && condition_is_initial(c);
                break;
            }
            case VELIQ_PLACE:
                value = x.template record<PlaceT>()->tokens != 0;
                break;
            case VELIQ_TRANSITION: {
                // With preset places holding 1 and 0 tokens the result is false; with an empty
                // preset it stays true.
                value = true;
                for (const PlaceT* p : x.template record<TransitionT>()->preset)
                    value = value && p->tokens != 0;
                break;
            }
            case VELIQ_SIGNAL: {
                const Signal* s = x.template record<Signal>();
                // A dummy signal has no initial value to report, so the answer is a fail rather
                // than false.
                if (signal_is_dummy(s)) {
                    e = fail_with_node("Cannot refer to the initial state of a dummy signal: ", e);
                    return;
                }
                value = s->initial_value == VALUE_1;
                break;
            }
            default:
                return;
        }
        e = make_veliq_bool(value);
    }

    void signal_kind_test(VeliqExpr& e)
    {
        if constexpr (!T::stg) {
            e = fail_with_node("Valid only in STGs: ", e);
        } else {
            SignalKind k = operand(e).template record<Signal>()->kind;
            bool value = false;
            switch (e.kind()) {
                case VELIQ_IS_INPUT:
                    value = k == SIGNAL_INPUT;
                    break;
                case VELIQ_IS_OUTPUT:
                    value = k == SIGNAL_OUTPUT;
                    break;
                case VELIQ_IS_INTERNAL:
                    value = k == SIGNAL_INTERNAL;
                    break;
                case VELIQ_IS_DUMMY:
                    value = k == SIGNAL_DUMMY;
                    break;
                // The remaining kind is VELIQ_IS_LOCAL, which holds for outputs and internal
                // signals; inputs and dummies give false.
                default:
                    value = k == SIGNAL_OUTPUT || k == SIGNAL_INTERNAL;
                    break;
            }
            e = make_veliq_bool(value);
        }
    }

    void sign_test(VeliqExpr& e)
    {
        if constexpr (!T::stg) {
            e = fail_with_node("Valid only in STGs: ", e);
        } else {
            // Events and transitions each carry a sign of their own, so the operand's kind decides
            // which record type to read.
            const VeliqExpr& x = operand(e);
            TransitionSign sign = x.kind() == VELIQ_EVENT
                                      ? x.template record<StgEvent>()->sign
                                      : x.template record<StgTransition>()->sign;
            e = make_veliq_bool(sign == (e.kind() == VELIQ_IS_PLUS ? SIGN_PLUS : SIGN_MINUS));
        }
    }

    // The value of one node; `single` tells whether it is one node, not a set.
    bool node_values(VeliqExprKind op, const VeliqExpr& x, std::vector<VeliqExpr>& out)
    {
        // Appends to out without clearing it, so structural() can pool the results of many nodes.
        // Duplicates are allowed at this stage. A return of true promises that exactly one value
        // was added for this node.
        switch (op) {
            case VELIQ_PRESET:
            case VELIQ_POSTSET: {
                bool pre = op == VELIQ_PRESET;
                switch (x.kind()) {
                    case VELIQ_CONDITION: {
                        // The preset can hold several events in a merged process, but at most one
                        // in a prefix; the postset is the list of consumers.
                        const ConditionT* c = x.template record<ConditionT>();
                        if (pre)
                            append_producers(c, out);
                        else
                            for (const EventT* y : c->consumers)
                                out.push_back(make_veliq_event(y));
                        break;
                    }
                    case VELIQ_EVENT: {
                        const EventT* ev = x.template record<EventT>();
                        for (const ConditionT* c : pre ? ev->preset : ev->postset)
                            out.push_back(make_veliq_condition(c));
                        break;
                    }
                    case VELIQ_PLACE: {
                        const PlaceT* p = x.template record<PlaceT>();
                        for (const TransitionT* t : pre ? p->preset : p->postset)
                            out.push_back(make_veliq_transition(t));
                        break;
                    }
                    // The remaining operand kind is a transition, whose neighbours are places.
                    default: {
                        const TransitionT* t = x.template record<TransitionT>();
                        for (const PlaceT* p : pre ? t->preset : t->postset)
                            out.push_back(make_veliq_place(p));
                        break;
                    }
                }
                return false;
            }
            // Uses the environment's index lists, built on first use, instead of scanning all
            // conditions for each place.
            case VELIQ_CONDITIONS_OF:
                for (uint32_t i : env_.conditions_by_place()[x.ref().index])
                    out.push_back(make_veliq_condition(model_.conditions[i]));
                return false;
            case VELIQ_EVENTS_OF:
                // A signal is resolved in two steps, from signal to transitions and then to
                // events. If its transitions have events {1, 4} and {3}, the indices are appended
                // as 1, 4, 3 and sorted later by structural().
                if (x.kind() == VELIQ_SIGNAL) {
                    for (uint32_t t : env_.transitions_by_signal()[x.ref().index])
                        for (uint32_t i : env_.events_by_transition()[t])
                            out.push_back(make_veliq_event(model_.events[i]));
                } else {
                    for (uint32_t i : env_.events_by_transition()[x.ref().index])
                        out.push_back(make_veliq_event(model_.events[i]));
                }
                return false;
            case VELIQ_PLACES_OF:
                out.push_back(make_veliq_place(x.template record<ConditionT>()->place));
                return true;
            case VELIQ_TRANSITIONS_OF:
                // A signal may have many transitions and so yields a set, while an event has
                // exactly one transition and yields a single node.
                if (x.kind() == VELIQ_SIGNAL) {
                    for (uint32_t i : env_.transitions_by_signal()[x.ref().index])
                        out.push_back(make_veliq_transition(model_.transitions[i]));
                    return false;
                }
                out.push_back(make_veliq_transition(x.template record<EventT>()->transition));
                return true;
            default:
                // The signal of an event is reached through its transition. For models without
                // signals, structural() has rejected this operator before the call, so the return
                // of true below still keeps its promise.
                if constexpr (T::stg) {
                    const StgTransition* t = x.kind() == VELIQ_EVENT
                                                 ? x.template record<StgEvent>()->transition
                                                 : x.template record<StgTransition>();
                    out.push_back(make_veliq_signal(t->signal));
                }
                return true;
        }
    }

    // Applies a structural operator to one node or to each member of a set. The shape of the
    // result follows the operand: the place of one condition is a bare node, but the places of a
    // set are a list, even if both conditions of a pair share one place. An empty set gives an
    // empty list.
    void structural(VeliqExpr& e)
    {
        VeliqExprKind op = e.kind();
        if constexpr (!T::stg) {
            if (op == VELIQ_SIGNALS_OF) {
                e = fail_with_node("Valid only in STGs: ", e);
                return;
            }
        }
        const VeliqExpr& x = operand(e);
        std::vector<VeliqExpr> out;
        if (x.kind() == VELIQ_LIST) {
            for (const VeliqExpr& y : x.list()->operands)
                node_values(op, y, out);
        } else if (node_values(op, x, out)) {
            // A true return guarantees one element, so out[0] exists.
            VeliqExpr value = std::move(out[0]);
            e = std::move(value);
            return;
        }
        // Neighbouring nodes can be shared: two conditions with the same producer add that event
        // twice, and the set must list it once.
        veliq_make_set(out);
        e = make_veliq_list(std::move(out));
    }

    // Supplies the index lists, which live in the environment and so outlast this short-lived
    // evaluator.
    VeliqEnvironment& env_;
    const M& model_;
};

}  // namespace

// Picks the evaluator for the environment's model kind. The kind must agree with the model pointer
// that is set, because that pointer is dereferenced directly.
void veliq_evaluate_model_node(VeliqEnvironment& env, VeliqExpr& e)
{
    switch (env.model_kind()) {
        case VELIQ_MODEL_PN_PREFIX:
            ModelEvaluator<PnPrefix>(env, *env.pn_prefix()).evaluate(e);
            return;
        case VELIQ_MODEL_STG_PREFIX:
            ModelEvaluator<StgPrefix>(env, *env.stg_prefix()).evaluate(e);
            return;
        case VELIQ_MODEL_PN_MERGED:
            ModelEvaluator<PnMergedProcess>(env, *env.pn_merged()).evaluate(e);
            return;
    }
}
