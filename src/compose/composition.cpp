/*
 * Builds the parallel composition of several components as one flat net. Signals of the same name
 * on the components' interfaces are merged, private signals and places are renamed where their
 * names clash, and the transitions of a merged signal are combined into products whose arcs join
 * those of their parts. Composer does this in a fixed order: all signals, then places, then
 * transitions, then implicit place names, because each step uses the indices or names settled by
 * the one before. compose_into_tables checks the outputs and prunes places before it, and
 * compose_stgs converts the result to records.
 */
#include "compose/composition.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_set>

#include "compose/duplicate_places.h"
#include "compose/name_table.h"
#include "compose/place_removal.h"
#include "runtime/messages.h"
#include "runtime/runtime.h"

namespace {

// Phases of a transition not yet matched while one signal is synchronised.
struct PendingPhases {
    bool plus;
    bool minus;

    explicit PendingPhases(TransitionSign sign) : plus(sign != SIGN_MINUS), minus(sign != SIGN_PLUS)
    {
    }
    bool any() const { return plus || minus; }
    // The number serves both as a TransitionSign and as an index into "+-~": 0 for plus, 1 for
    // minus, 2 for both. With nothing left it would also give 1, so callers ask any() first.
    unsigned phase() const { return plus && minus ? 2 : plus ? 0 : 1; }
};

// A component's signal standing for a composed signal, which is named by
// its position in the signal list (the order of creation until the list is
// sorted).
struct Participant {
    uint32_t signal;
    uint32_t component;
    uint32_t component_signal;  // local index
};

// Marks a composed signal that has no participant yet, so it must differ from every component
// index.
constexpr uint32_t kNoComponent = 0xFFFFFFFFu;

// The names taken in the composed STG: its signals' (held by the signal
// records) and its places' (in the net's name buffer), in an open-addressing
// table of hashes and entries.
class ComposedNames {
public:
    ComposedNames(const ComposedStg& net, size_t expected) : net_(net), slots_(expected) {}

    // The signal of that name, or null.
    Signal* find_signal(std::string_view name) const
    {
        const uint32_t entry = find(name);
        return entry != 0 && !(entry & kPlace) ? signals_[entry - 1] : nullptr;
    }
    bool contains(std::string_view name) const { return find(name) != 0; }
    void release()
    {
        slots_.release();
        std::vector<Signal*>().swap(signals_);
    }
    // The signal record must stay while the table is used.
    void enter_signal(Signal* signal)
    {
        // No lookup is made here: the caller has already found the name to be free. The position
        // is taken after the push, so the first signal gets entry 1 and 0 stays the mark of a free
        // slot.
        signals_.push_back(signal);
        slots_.enter_new(static_cast<uint32_t>(signals_.size()),
                         NameSlots<uint32_t>::hash_of(signal->name));
    }
    // False when the name is taken; then nothing is entered.
    bool enter_place(uint32_t place)
    {
        // The name is read back through the net, so the place must already have its entry in
        // place_names before this call.
        const std::string_view name = net_.place_name(place);
        const uint32_t hash = NameSlots<uint32_t>::hash_of(name);
        if (slots_.find(name, hash, name_of()) != 0)
            return false;
        slots_.enter_new(kPlace | (place + 1), hash);
        return true;
    }

private:
    // An entry is a signal's position plus one, or kPlace with a place's
    // index plus one; 0 is a free slot.
    static constexpr uint32_t kPlace = 0x80000000u;

    struct NameOf {
        const ComposedNames& names;
        std::string_view operator()(uint32_t entry) const
        {
            // Place 4 is entered as 0x80000005; clearing the top bit and subtracting one gives 4
            // again. Place indices must therefore stay below 2^31 - 1.
            return entry & kPlace ? names.net_.place_name((entry & ~kPlace) - 1)
                                  : std::string_view(names.signals_[entry - 1]->name);
        }
    };
    NameOf name_of() const { return NameOf{*this}; }
    uint32_t find(std::string_view name) const
    {
        return slots_.find(name, NameSlots<uint32_t>::hash_of(name), name_of());
    }

    const ComposedStg& net_;
    std::vector<Signal*> signals_;  // by entry
    NameSlots<uint32_t> slots_;
};

// A composed transition in the making: the component transitions it
// synchronises, in participant order.
struct PendingTransition {
    TransitionSign sign;
    // Indices into the transition tables of all components together, not local ones. Their order
    // decides the order of the arcs in the composed transition.
    std::vector<uint32_t> parts;
};

// The tables of one composition.
class Composer {
public:
    Composer(const ComponentTables& components, bool keep_unused_phases);

    std::unique_ptr<ComposedStg> run(CompositionMode mode, FILE* log);

private:
    void register_interface_signal(uint32_t component, uint32_t signal);
    Signal* add_composed_signal(const Signal& signal);
    void add_participant(Signal* composed, uint32_t component, uint32_t signal);
    void add_private_signals();
    void sort_signals();
    void add_places();
    void synchronise(Signal* signal);
    void add_transition(const Signal& signal, unsigned (&instance)[3],
                        const PendingTransition& pending);
    void name_implicit_places();
    // Frees what only the synchronisation needs, before the net is
    // finalised.
    void release_working_tables();
    TransitionSign sign_of(uint32_t t) const
    {
        return static_cast<TransitionSign>(components_.transition_sign[t]);
    }
    // Appends the composed places of the component places [first, last) of
    // the arc table, the pruned ones left out.
    void append_places(uint32_t component, uint32_t first, uint32_t last);

    // The transitions of the component labelled with one of its signals, in
    // transition order.
    const uint32_t* transitions_begin(uint32_t component, uint32_t signal) const
    {
        // Each component has one boundary more than it has signals, so signals_base_ is needed
        // instead of signals_begin. Components with 3 and 2 signals have their bases at 0 and 4.
        return transitions_.data() + transitions_begin_[signals_base_[component] + signal];
    }
    const uint32_t* transitions_end(uint32_t component, uint32_t signal) const
    {
        return transitions_.data() + transitions_begin_[signals_base_[component] + signal + 1];
    }

    const ComponentTables& components_;
    bool keep_unused_phases_;
    // Must be declared before names_, which is constructed with a reference to the net it points
    // to.
    std::unique_ptr<ComposedStg> net_ = std::make_unique<ComposedStg>();
    // The signals are all entered before the first place, so that a name
    // found before then is a signal's; afterwards a place's name must avoid
    // both.
    ComposedNames names_;
    // By position of the composed signal, see Participant.
    std::vector<char> common_interface_;
    // The component entered last for each composed signal, by its position at creation. It is not
    // reordered by sort_signals, so no participant may be added after that.
    std::vector<uint32_t> last_participant_;
    std::vector<Participant> participants_;
    // After sort_signals: the participants of signal s are
    // [participants_begin_[s], participants_begin_[s + 1]), by component.
    std::vector<uint32_t> participants_begin_;
    // Component place -> the composed place made for it, kNoIndex for a
    // pruned one.
    std::vector<uint32_t> places_;
    // Component transitions grouped by component and signal, and the
    // component of each transition.
    std::vector<uint32_t> transitions_;
    std::vector<uint32_t> transitions_begin_;
    std::vector<uint32_t> signals_base_;
    std::vector<uint32_t> component_of_;
    // Working lists of synchronise.
    std::vector<PendingTransition> current_, next_;
    std::vector<PendingPhases> pending_of_g_;
    std::vector<uint32_t> matches_;
    // Scratch text for names being built, kept as a member so that its buffer is reused.
    std::string name_;
    unsigned internal_counter_ = 0;
    unsigned dummy_counter_ = 0;
    unsigned place_counter_ = 0;
};

Composer::Composer(const ComponentTables& components, bool keep_unused_phases)
    : components_(components),
      keep_unused_phases_(keep_unused_phases),
      names_(*net_, components.signal_count() + components.place_tokens.size()),
      signals_base_(components.size())
{
    const size_t signals = components.signal_count(), places = components.place_tokens.size();
    places_.assign(places, kNoIndex);
    participants_.reserve(signals);
    transitions_.resize(components.transition_sign.size());
    transitions_begin_.reserve(signals + components.size());
    component_of_.resize(components.transition_sign.size());
    // Room for the common case, where each component node becomes one
    // composed node: growing copies the tables and touches them twice. A
    // part never used costs no memory.
    const size_t transitions = components.transition_sign.size();
    ComposedStg& net = *net_;
    net.names.reserve(2 * components.pool.size() + 24 * transitions);
    net.place_names.reserve(places);
    net.place_tokens.reserve(places);
    net.transition_names.reserve(transitions);
    net.transition_signal.reserve(transitions);
    net.transition_sign.reserve(transitions);
    net.transition_arcs.begin.reserve(transitions + 1);
    net.transition_arcs.postset_begin.reserve(transitions);
    net.transition_arcs.nodes.reserve(components.arcs.size());

    // A counting sort of each component's transitions by signal.
    std::vector<uint32_t> next;
    // The transitions of a component keep their own range [first, last) in transitions_ and are
    // only regrouped within it. Take two signals and transitions 10, 11, 12 labelled 1, 0, 1: the
    // boundaries become 10, 11, 13 and the grouped order is 11, 10, 12.
    for (size_t c = 0; c < components.size(); ++c) {
        const uint32_t signal_count = components.signals_begin[c + 1] - components.signals_begin[c];
        const uint32_t first = components.transitions_begin[c],
                       last = components.transitions_begin[c + 1];
        const uint32_t base = static_cast<uint32_t>(transitions_begin_.size());
        signals_base_[c] = base;
        transitions_begin_.resize(base + signal_count + 1, 0);
        for (uint32_t t = first; t < last; ++t) {
            // Counted one slot further on, so that the running sum below turns each count into the
            // end of its signal's group, which is also the start of the next.
            ++transitions_begin_[base + components.transition_signal[t] + 1];
            component_of_[t] = static_cast<uint32_t>(c);
        }
        // Starting the sum at `first` instead of 0 makes the boundaries absolute positions in
        // transitions_.
        transitions_begin_[base] = first;
        for (size_t s = 1; s <= signal_count; ++s)
            transitions_begin_[base + s] += transitions_begin_[base + s - 1];
        next.assign(transitions_begin_.begin() + base,
                    transitions_begin_.begin() + base + signal_count);
        // Going through the transitions in ascending order keeps that order within each signal's
        // group.
        for (uint32_t t = first; t < last; ++t)
            transitions_[next[components.transition_signal[t]]++] = t;
    }
}

Signal* Composer::add_composed_signal(const Signal& signal)
{
    Signal* composed = add_signal_copy(net_->signals, signal);
    names_.enter_signal(composed);
    // These two lists grow in step with the signal list, so that the new signal's index is also
    // its position in them.
    common_interface_.push_back(0);
    last_participant_.push_back(kNoComponent);
    return composed;
}

void Composer::add_participant(Signal* composed, uint32_t component, uint32_t signal)
{
    // A pair is entered once. A component registers its signals one after
    // the other, so a repeated pair can only follow its first entry.
    uint32_t& last = last_participant_[composed->index];
    if (last == component)
        return;
    last = component;
    participants_.push_back({composed->index, component, signal});
}

void Composer::register_interface_signal(uint32_t component, uint32_t signal)
{
    // The first component to register a name supplies the kind and initial value. As run registers
    // all outputs before any input, a signal that some component outputs is an output here. With
    // `a` an output of one component and an input of another, the second registration finds that
    // output and marks it as common; a signal that is an input everywhere stays unmarked.
    Signal* composed = names_.find_signal(components_.signal_name(component, signal));
    if (!composed)
        composed = add_composed_signal(components_.signal_copy(component, signal));
    else if (composed->kind == SIGNAL_OUTPUT)
        common_interface_[composed->index] = 1;
    add_participant(composed, component, signal);
}

void Composer::add_private_signals()
{
    for (size_t c = 0; c < components_.size(); ++c) {
        const uint32_t count = components_.signals_begin[c + 1] - components_.signals_begin[c];
        for (uint32_t i = components_.internals_begin[c]; i < count; ++i) {
            const Signal s = components_.signal_copy(c, i);
            // The counter runs on through all components and is not reset per name, so a suffix is
            // tried once for each kind. If `x` is taken and the counter stands at 3, x_4 is tried
            // next.
            unsigned& counter = s.kind == SIGNAL_INTERNAL ? internal_counter_ : dummy_counter_;
            Signal copy(s.name, s.kind);
            while (names_.contains(copy.name))
                copy.name = s.name + "_" + std::to_string(++counter);
            copy.initial_value = s.initial_value;
            // A private signal gets a composed signal to itself and thus a single participant, so
            // synchronise passes its transitions on unmerged.
            add_participant(add_composed_signal(copy), static_cast<uint32_t>(c), i);
        }
    }
}

// Sorts the signals and groups the participants by sorted signal, each
// group in component order.
void Composer::sort_signals()
{
    StgNet& signals = net_->signals;
    // Participants still name signals by creation order. This copy keeps that order, and after the
    // sort each record's index gives the new position, so created[k]->index maps old to new.
    const std::vector<Signal*> created = signals.signals;
    signals.sort_signals();
    const size_t count = created.size();
    participants_begin_.assign(count + 1, 0);
    for (Participant& p : participants_) {
        p.signal = created[p.signal]->index;
        ++participants_begin_[p.signal + 1];
    }
    for (size_t s = 1; s <= count; ++s)
        participants_begin_[s] += participants_begin_[s - 1];
    std::vector<Participant> grouped(participants_.size());
    std::vector<uint32_t> next(participants_begin_.begin(), participants_begin_.end() - 1);
    for (const Participant& p : participants_)
        grouped[next[p.signal]++] = p;
    auto by_component = [](const Participant& a, const Participant& b) {
        return a.component < b.component;
    };
    // Outputs were registered before inputs, so a group can be out of order: if component 2
    // outputs the signal and component 0 reads it, 2 comes first. Most work is saved by testing
    // before sorting.
    for (size_t s = 0; s < count; ++s) {
        auto first = grouped.begin() + participants_begin_[s];
        auto last = grouped.begin() + participants_begin_[s + 1];
        if (!std::is_sorted(first, last, by_component))
            std::stable_sort(first, last, by_component);
    }
    participants_.swap(grouped);

    std::vector<char> common(count);
    // The flags move to the new positions as well, since run looks them up by the sorted index.
    for (size_t k = 0; k < count; ++k)
        common[created[k]->index] = common_interface_[k];
    common_interface_.swap(common);
}

void Composer::add_places()
{
    static const std::string_view kAux = "aux";
    ComposedStg& net = *net_;
    for (uint32_t p = 0; p < components_.place_tokens.size(); ++p) {
        if (components_.place_pruned[p])
            continue;
        const std::string_view name = components_.place_name(p);
        // A name starting with '<' describes the component's own transitions, which may be named
        // differently in the composition. It is replaced by a neutral base, and
        // name_implicit_places gives a fitting name later where one applies.
        const std::string_view base = !name.empty() && name[0] == '<' ? kAux : name;
        const uint32_t composed = static_cast<uint32_t>(net.place_count());
        net.place_names.push_back(net.add_name(base));
        // The rejected name is the last text in the buffer, so cutting the buffer back to its
        // start removes it without touching another name. If `p` is taken and the counter is 0,
        // p_1 is tried next. `base` does not point into this buffer and survives the cut.
        while (!names_.enter_place(composed)) {
            net.names.resize(net.place_names.back().begin);
            name_ = base;
            name_ += '_';
            name_ += std::to_string(++place_counter_);
            net.place_names.back() = net.add_name(name_);
        }
        net.place_tokens.push_back(components_.place_tokens[p]);
        places_[p] = composed;
    }
}

void Composer::append_places(uint32_t component, uint32_t first, uint32_t last)
{
    // Arcs name places by local index, so the lookup starts at the component's first place.
    const uint32_t* made = places_.data() + components_.places_begin[component];
    std::vector<uint32_t>& arcs = net_->transition_arcs.nodes;
    for (uint32_t a = first; a < last; ++a)
        if (const uint32_t p = made[components_.arcs[a]]; p != kNoIndex)
            arcs.push_back(p);
}

void Composer::add_transition(const Signal& signal, unsigned (&instance)[3],
                              const PendingTransition& pending)
{
    ComposedStg& net = *net_;
    name_ = signal.name;
    if (pending.sign == SIGN_PLUS)
        name_ += '+';
    else if (pending.sign == SIGN_MINUS)
        name_ += '-';
    // Instances are counted for each sign on its own: two rising and one falling transition of `a`
    // become a+, a+/1 and a-. The first carries no number.
    unsigned& counter = instance[pending.sign];
    if (counter > 0) {
        name_ += '/';
        name_ += std::to_string(counter);
    }
    ++counter;
    net.transition_names.push_back(net.add_name(name_));
    net.transition_signal.push_back(signal.index);
    net.transition_sign.push_back(static_cast<uint8_t>(pending.sign));
    // Its places: those of each part in turn, before and then after.
    for (uint32_t t : pending.parts)
        append_places(component_of_[t], components_.arcs_begin[t], components_.postset_begin[t]);
    // A node's list is one run with the preset in front, so the presets of all parts must be
    // appended before any postset. This position is where the two meet.
    const size_t postset = net.transition_arcs.nodes.size();
    for (uint32_t t : pending.parts)
        append_places(component_of_[t], components_.postset_begin[t],
                      components_.arcs_begin[t + 1]);
    net.transition_arcs.close(postset);
}

void Composer::synchronise(Signal* signal)
{
    current_.clear();
    // A flag is needed because an empty current_ does not mean that no participant was seen. If
    // the first one has no transition of the signal, those of the later ones must count as
    // unmatched instead of starting the list afresh.
    bool first = true;
    for (uint32_t n = participants_begin_[signal->index];
         n < participants_begin_[signal->index + 1]; ++n) {
        const Participant& participant = participants_[n];
        const uint32_t c = participant.component;
        const uint32_t* g = transitions_begin(c, participant.component_signal);
        const size_t g_size =
            static_cast<size_t>(transitions_end(c, participant.component_signal) - g);
        if (first) {
            for (size_t k = 0; k < g_size; ++k)
                current_.push_back({sign_of(g[k]), {g[k]}});
            first = false;
            continue;
        }

        pending_of_g_.clear();
        for (size_t k = 0; k < g_size; ++k)
            pending_of_g_.emplace_back(sign_of(g[k]));

        next_.clear();
        // Every partial product is paired with every transition of this participant that it can
        // fire with. Two a+ on one side and three on the other give six products.
        for (PendingTransition& i : current_) {
            PendingPhases pending_i(i.sign);
            matches_.clear();
            for (size_t k = 0; k < g_size; ++k) {
                const TransitionSign ks = sign_of(g[k]);
                // Only a plus against a minus is ruled out; a toggle goes with either sign.
                if (i.sign != SIGN_TOGGLE && ks != SIGN_TOGGLE && i.sign != ks)
                    continue;
                // The signed side decides the sign of the product. A toggle meeting a+ gives a+
                // and uses up only the plus phase of the toggle; two toggles give a toggle and use
                // up both phases.
                const TransitionSign l = i.sign == SIGN_TOGGLE ? ks : i.sign;
                if (l != SIGN_MINUS)
                    pending_i.plus = pending_of_g_[k].plus = false;
                if (l != SIGN_PLUS)
                    pending_i.minus = pending_of_g_[k].minus = false;
                matches_.push_back(static_cast<uint32_t>(k));
            }
            // i is kept (with -u) or dropped: when dropped, its last
            // product takes over its parts instead of copying them.
            const bool keep_i = pending_i.any() && keep_unused_phases_;
            for (size_t m = 0; m < matches_.size(); ++m) {
                const uint32_t k = g[matches_[m]];
                const TransitionSign l = i.sign == SIGN_TOGGLE ? sign_of(k) : i.sign;
                if (!keep_i && m + 1 == matches_.size())
                    next_.push_back({l, std::move(i.parts)});
                else
                    next_.push_back({l, i.parts});
                // The participant's transition goes last, which keeps the parts in participant
                // order.
                next_.back().parts.push_back(k);
            }
            if (pending_i.any()) {
                report_warning(unsynchronised_phase_message(signal->name, pending_i.phase()));
                if (keep_i) {
                    // What is left keeps the parts gathered so far but only the phase not matched.
                    // A toggle that met just a+ goes on as a-.
                    i.sign = static_cast<TransitionSign>(pending_i.phase());
                    next_.push_back(std::move(i));
                }
            }
        }
        // Whether a transition of this participant is unmatched is known only after all partial
        // products were tried. If kept, it starts a product of its own with no part from the
        // earlier participants.
        for (size_t k = 0; k < g_size; ++k) {
            if (!pending_of_g_[k].any())
                continue;
            const unsigned phase = pending_of_g_[k].phase();
            report_warning(unsynchronised_phase_message(signal->name, phase));
            if (keep_unused_phases_)
                next_.push_back({static_cast<TransitionSign>(phase), {g[k]}});
        }
        // Swapping lets the next round reuse the old list's storage.
        current_.swap(next_);
    }

    unsigned instance[3] = {0, 0, 0};
    for (const PendingTransition& t : current_)
        add_transition(*signal, instance, t);
    current_.clear();
}

// A place with one transition before and one after it takes the name of
// the implicit place between the two.
void Composer::name_implicit_places()
{
    // Works from the transitions' arcs, since place_arcs has not been filled by the steps before.
    ComposedStg& net = *net_;
    const size_t count = net.place_count();
    constexpr uint32_t kSeveral = kNoIndex - 1;
    std::vector<uint32_t> before(count, kNoIndex), after(count, kNoIndex);
    // A slot goes from kNoIndex to the transition and, on any further one, to kSeveral, where it
    // stays. Both marks lie above the transition indices, so the single comparison with kSeveral
    // below rejects places with none as well as places with several.
    auto note = [](uint32_t& slot, uint32_t t) { slot = slot == kNoIndex ? t : kSeveral; };
    const ArcLists& arcs = net.transition_arcs;
    for (uint32_t t = 0; t < arcs.size(); ++t) {
        for (uint32_t p : arcs.preset(t))
            note(after[p], t);
        for (uint32_t p : arcs.postset(t))
            note(before[p], t);
    }
    for (size_t p = 0; p < count; ++p) {
        if (before[p] >= kSeveral || after[p] >= kSeveral)
            continue;
        // The transition names are copied out first, because add_name may move the buffer they lie
        // in. Only the place's entry is redirected; its former text stays in the buffer.
        name_ = '<';
        name_ += net.transition_name(before[p]);
        name_ += ',';
        name_ += net.transition_name(after[p]);
        name_ += '>';
        net.place_names[p] = net.add_name(name_);
    }
}

// Swapping with an empty container frees the memory at once, which clear() would not do for a
// vector.
template <class T>
void release(T& container)
{
    T().swap(container);
}

void Composer::release_working_tables()
{
    // common_interface_ and places_ are left out, because run still reads them afterwards.
    release(last_participant_);
    release(participants_);
    release(participants_begin_);
    release(transitions_);
    release(transitions_begin_);
    release(signals_base_);
    release(component_of_);
    release(current_);
    release(next_);
    release(pending_of_g_);
    release(matches_);
}

std::unique_ptr<ComposedStg> Composer::run(CompositionMode mode, FILE* log)
{
    // All outputs come before any input, as register_interface_signal relies on an output being
    // there first to recognise a common signal.
    for (size_t c = 0; c < components_.size(); ++c)
        for (uint32_t i = components_.outputs_begin[c]; i < components_.internals_begin[c]; ++i)
            register_interface_signal(static_cast<uint32_t>(c), i);
    for (size_t c = 0; c < components_.size(); ++c)
        for (uint32_t i = 0; i < components_.outputs_begin[c]; ++i)
            register_interface_signal(static_cast<uint32_t>(c), i);
    add_private_signals();
    sort_signals();
    // Places come after the private signals, so on a clash it is the place that is renamed.
    add_places();
    // Every name is taken now.
    names_.release();

    for (Signal* s : net_->signals.signals)
        synchronise(s);
    release_working_tables();
    name_implicit_places();

    ComposedStg& net = *net_;
    if (mode != COMPOSE_KEEP) {
        StgNet& signals = net.signals;
        // The old order is kept because changing kinds may move signals in the second sort. The
        // flags are read by old index and so must be used before that sort; afterwards each
        // transition's signal is translated through the record's new index.
        const std::vector<Signal*> by_position = signals.signals;
        for (Signal* s : signals.signals)
            if (common_interface_[s->index])
                s->kind = mode == COMPOSE_TO_INTERNAL ? SIGNAL_INTERNAL : SIGNAL_DUMMY;
        signals.sort_signals();
        for (uint32_t& s : net.transition_signal)
            s = by_position[s]->index;
    }

    // Both steps can renumber places. `sorted` leads from the old index to the one after
    // finalising, and `kept` from there to the one after removal.
    const std::vector<uint32_t> sorted = finalise(net);
    const std::vector<uint32_t> duplicates = find_duplicate_places(net);
    const std::vector<uint32_t> kept = remove_places(net, duplicates);
    if (log) {
        // The lookup follows the same two steps, so the log can relate component places to the
        // final net. Without a log the mapping is not needed and stays as it was.
        for (uint32_t& p : places_)
            if (p != kNoIndex)
                p = kept[sorted[p]];
        write_place_name_log(log, components_, places_, net);
    }
    // The net is handed over and net_ is left null, so a Composer serves for one run.
    return std::move(net_);
}

}  // namespace

Signal* add_signal_copy(StgNet& net, const Signal& signal)
{
    Signal* copy = new Signal(signal.name, signal.kind);
    copy->initial_value = signal.initial_value;
    // The index is read before the push and so equals the record's position in the list.
    copy->index = static_cast<uint32_t>(net.signals.size());
    net.signals.push_back(copy);
    return copy;
}

std::string unsynchronised_phase_message(const std::string& signal_name, unsigned phase)
{
    // `phase` must be 0, 1 or 2. The subscript picks a single character, so phase 1 of signal `a`
    // ends the message with a-.
    return "unsynchronised signal transition phase: " + signal_name + "+-~"[phase];
}

namespace {

// False after reporting an output of several components, unless allowed.
bool check_outputs(ComponentTables& components, bool allow_shared_outputs)
{
    // Counting all outputs first gives the name table its room; shared names only make it need
    // less.
    size_t outputs = 0;
    for (size_t c = 0; c < components.size(); ++c)
        outputs += components.internals_begin[c] - components.outputs_begin[c];
    // Entries: a signal's index in the tables plus one.
    NameSlots<uint32_t> output_names(outputs);
    auto name_of = [&components](uint32_t entry) { return components.signal_name(entry - 1); };
    for (size_t c = 0; c < components.size(); ++c) {
        for (uint32_t i = components.outputs_begin[c]; i < components.internals_begin[c]; ++i) {
            const uint32_t output = components.signals_begin[c] + i;
            const std::string_view name = components.signal_name(output);
            const uint32_t hash = NameSlots<uint32_t>::hash_of(name);
            // 0 means the name was not met before. When shared outputs are allowed, the first
            // entry stays and later ones are passed over.
            if (output_names.find(name, hash, name_of) == 0) {
                output_names.enter_new(output + 1, hash);
            } else if (!allow_shared_outputs) {
                report_error("parallel composition failed: " + std::string(name) +
                             " is an output of several STGs");
                return false;
            }
        }
    }
    return true;
}

}  // namespace

std::unique_ptr<StgNet> compose_stgs(const std::vector<StgNet*>& components,
                                     CompositionMode composition_mode, bool allow_shared_outputs,
                                     bool remove_places, bool keep_unused_phases, FILE* log)
{
    // The tables must live until the call below returns, as the Composer only refers to them.
    ComponentTables tables = component_tables_of(components);
    return compose_stgs(tables, composition_mode, allow_shared_outputs, remove_places,
                        keep_unused_phases, log);
}

std::unique_ptr<ComposedStg> compose_into_tables(ComponentTables& components,
                                                 CompositionMode composition_mode,
                                                 bool allow_shared_outputs, bool remove_places,
                                                 bool keep_unused_phases, FILE* log)
{
    if (!check_outputs(components, allow_shared_outputs))
        return nullptr;
    // Pruning needs the output names of all components, so they are gathered first. It must run
    // before the Composer, which reads the pruned marks when it creates places and leaves their
    // arcs out.
    if (remove_places) {
        std::unordered_set<std::string> names;
        for (size_t c = 0; c < components.size(); ++c)
            for (uint32_t i = components.outputs_begin[c]; i < components.internals_begin[c]; ++i)
                names.insert(std::string(components.signal_name(c, i)));
        prune_shared_input_places(components, names);
    }
    Composer composer(components, keep_unused_phases);
    return composer.run(composition_mode, log);
}

std::unique_ptr<StgNet> compose_stgs(ComponentTables& components, CompositionMode composition_mode,
                                     bool allow_shared_outputs, bool remove_places,
                                     bool keep_unused_phases, FILE* log)
{
    std::unique_ptr<ComposedStg> composed = compose_into_tables(
        components, composition_mode, allow_shared_outputs, remove_places, keep_unused_phases, log);
    // Null, returned after a reported output clash, is passed on. Otherwise the flat tables are
    // used up by the conversion.
    return composed ? to_stg_net(std::move(*composed)) : nullptr;
}
