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
#include "model/implicit_place.h"

namespace {

// Phases of a transition not yet matched while one signal is synchronised.
struct PendingPhases {
    bool plus;
    bool minus;

    explicit PendingPhases(TransitionSign sign) : plus(sign != SIGN_MINUS), minus(sign != SIGN_PLUS) {}
    bool any() const { return plus || minus; }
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

constexpr uint32_t kNoComponent = 0xFFFFFFFFu;

// Room for `size` entries. An empty array gets exactly that; a growing one
// at least doubles, so that appending to it again and again stays linear.
void reserve_places(NodeArray<StgPlace>& array, uint32_t size)
{
    if (size <= array.capacity)
        return;
    const uint32_t capacity = array.capacity == 0 ? size : std::max(size, 2 * array.capacity + 4);
    array.items = static_cast<StgPlace**>(checked_realloc(array.items, sizeof(StgPlace*) * capacity));
    array.capacity = capacity;
}

// Appends a transition to a place's arc list. The first entry gets three
// slots, as many as the smallest heap block holds; then the list grows as
// NodeArray does.
void append_transition(NodeArray<StgTransition>& array, StgTransition* t)
{
    if (array.capacity == 0) {
        array.items = static_cast<StgTransition**>(checked_malloc(3 * sizeof(StgTransition*)));
        array.capacity = 3;
    }
    array.append(t);
}

// The tables of one composition.
class Composer {
public:
    Composer(const ComponentTables& components, bool keep_unused_phases);

    std::unique_ptr<StgNet> run(CompositionMode mode, FILE* log);

private:
    void register_interface_signal(uint32_t component, uint32_t signal);
    Signal* add_composed_signal(const Signal& signal);
    void add_participant(Signal* composed, uint32_t component, uint32_t signal);
    void add_private_signals();
    void sort_signals();
    void add_places();
    void synchronise(Signal* signal);
    // Frees what only the synchronisation needs, before the net is
    // finalised.
    void release_working_tables();
    TransitionSign sign_of(uint32_t t) const { return static_cast<TransitionSign>(components_.transition_sign[t]); }
    StgTransition* new_transition(Signal* signal, TransitionSign sign, uint32_t component, uint32_t from);
    StgTransition* product(Signal* signal, TransitionSign sign, StgTransition* i, bool take_arcs,
                           uint32_t component, uint32_t k);
    // Appends the composed places of the component places [first, last) of
    // the arc table, the pruned ones left out.
    void append_places(NodeArray<StgPlace>& to, uint32_t component, uint32_t first, uint32_t last);

    // The transitions of the component labelled with one of its signals, in
    // transition order.
    const uint32_t* transitions_begin(uint32_t component, uint32_t signal) const
    {
        return transitions_.data() + transitions_begin_[signals_base_[component] + signal];
    }
    const uint32_t* transitions_end(uint32_t component, uint32_t signal) const
    {
        return transitions_.data() + transitions_begin_[signals_base_[component] + signal + 1];
    }

    const ComponentTables& components_;
    bool keep_unused_phases_;
    std::unique_ptr<StgNet> net_ = std::make_unique<StgNet>();
    // The composed signals and places by name. The signals are all entered
    // before the first place, so that a name found before then is a
    // signal's; afterwards a place's name must avoid both.
    NameTable names_;
    // By position of the composed signal, see Participant.
    std::vector<char> common_interface_;
    std::vector<uint32_t> last_participant_;
    std::vector<Participant> participants_;
    // After sort_signals: the participants of signal s are
    // [participants_begin_[s], participants_begin_[s + 1]), by component.
    std::vector<uint32_t> participants_begin_;
    PlaceCorrespondence places_;
    // Component transitions grouped by component and signal.
    std::vector<uint32_t> transitions_;
    std::vector<uint32_t> transitions_begin_;
    std::vector<uint32_t> signals_base_;
    // Working lists of synchronise.
    std::vector<StgTransition*> current_, next_;
    std::vector<PendingPhases> pending_of_g_;
    std::vector<uint32_t> matches_;
    unsigned internal_counter_ = 0;
    unsigned dummy_counter_ = 0;
    unsigned place_counter_ = 0;
};

Composer::Composer(const ComponentTables& components, bool keep_unused_phases)
    : components_(components), keep_unused_phases_(keep_unused_phases), names_(0),
      signals_base_(components.size())
{
    const size_t signals = components.signals.size(), places = components.place_tokens.size();
    places_.places.resize(places);
    places_.begin.assign(components.places_begin.begin(), components.places_begin.end() - 1);
    names_ = NameTable(signals + places);
    participants_.reserve(signals);
    transitions_.resize(components.transition_sign.size());
    transitions_begin_.reserve(signals + components.size());

    // A counting sort of each component's transitions by signal.
    std::vector<uint32_t> next;
    for (size_t c = 0; c < components.size(); ++c) {
        const uint32_t signal_count = components.signals_begin[c + 1] - components.signals_begin[c];
        const uint32_t first = components.transitions_begin[c], last = components.transitions_begin[c + 1];
        const uint32_t base = static_cast<uint32_t>(transitions_begin_.size());
        signals_base_[c] = base;
        transitions_begin_.resize(base + signal_count + 1, 0);
        for (uint32_t t = first; t < last; ++t)
            ++transitions_begin_[base + components.transition_signal[t] + 1];
        transitions_begin_[base] = first;
        for (size_t s = 1; s <= signal_count; ++s)
            transitions_begin_[base + s] += transitions_begin_[base + s - 1];
        next.assign(transitions_begin_.begin() + base, transitions_begin_.begin() + base + signal_count);
        for (uint32_t t = first; t < last; ++t)
            transitions_[next[components.transition_signal[t]]++] = t;
    }
}

Signal* Composer::add_composed_signal(const Signal& signal)
{
    Signal* composed = add_signal_copy(*net_, signal);
    names_.enter(composed);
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
    const Signal& s = components_.signal(component, signal);
    Signal* composed = names_.find_signal(s.name);
    if (!composed)
        composed = add_composed_signal(s);
    else if (composed->kind == SIGNAL_OUTPUT)
        common_interface_[composed->index] = 1;
    add_participant(composed, component, signal);
}

void Composer::add_private_signals()
{
    for (size_t c = 0; c < components_.size(); ++c) {
        const uint32_t count = components_.signals_begin[c + 1] - components_.signals_begin[c];
        for (uint32_t i = components_.internals_begin[c]; i < count; ++i) {
            const Signal* s = &components_.signal(c, i);
            unsigned& counter = s->kind == SIGNAL_INTERNAL ? internal_counter_ : dummy_counter_;
            Signal copy(s->name, s->kind);
            while (names_.contains(copy.name))
                copy.name = s->name + "_" + std::to_string(++counter);
            copy.initial_value = s->initial_value;
            add_participant(add_composed_signal(copy), static_cast<uint32_t>(c), i);
        }
    }
}

// Sorts the signals and groups the participants by sorted signal, each
// group in component order.
void Composer::sort_signals()
{
    const std::vector<Signal*> created = net_->signals;
    net_->sort_signals();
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
    auto by_component = [](const Participant& a, const Participant& b) { return a.component < b.component; };
    for (size_t s = 0; s < count; ++s) {
        auto first = grouped.begin() + participants_begin_[s];
        auto last = grouped.begin() + participants_begin_[s + 1];
        if (!std::is_sorted(first, last, by_component))
            std::stable_sort(first, last, by_component);
    }
    participants_.swap(grouped);

    std::vector<char> common(count);
    for (size_t k = 0; k < count; ++k)
        common[created[k]->index] = common_interface_[k];
    common_interface_.swap(common);
}

void Composer::add_places()
{
    static const std::string_view kAux = "aux";
    for (uint32_t p = 0; p < components_.place_tokens.size(); ++p) {
        if (components_.place_pruned[p])
            continue;
        const std::string_view name = components_.place_name(p);
        const std::string_view base = !name.empty() && name[0] == '<' ? kAux : name;
        StgPlace* composed = new StgPlace;
        composed->name = base;
        while (!names_.enter(composed)) {
            composed->name = base;
            composed->name += '_';
            composed->name += std::to_string(++place_counter_);
        }
        composed->tokens = components_.place_tokens[p];
        add_place(*net_, composed);
        places_.places[p] = composed;
    }
}

void Composer::append_places(NodeArray<StgPlace>& to, uint32_t component, uint32_t first, uint32_t last)
{
    StgPlace* const* made = places_.places.data() + places_.begin[component];
    uint32_t count = 0;
    for (uint32_t a = first; a < last; ++a)
        count += made[components_.arcs[a]] != nullptr;
    if (count == 0)
        return;
    reserve_places(to, to.size + count);
    for (uint32_t a = first; a < last; ++a)
        if (StgPlace* p = made[components_.arcs[a]])
            to.items[to.size++] = p;
}

StgTransition* Composer::new_transition(Signal* signal, TransitionSign sign, uint32_t component, uint32_t from)
{
    StgTransition* t = new StgTransition;
    t->signal = signal;
    t->sign = sign;
    append_places(t->preset, component, components_.arcs_begin[from], components_.postset_begin[from]);
    append_places(t->postset, component, components_.postset_begin[from], components_.arcs_begin[from + 1]);
    return t;
}

// The synchronisation of i with k: i's places followed by k's. With
// `take_arcs` the new transition takes over i's arc lists.
StgTransition* Composer::product(Signal* signal, TransitionSign sign, StgTransition* i, bool take_arcs,
                                 uint32_t component, uint32_t k)
{
    StgTransition* t = new StgTransition;
    t->signal = signal;
    t->sign = sign;
    if (take_arcs) {
        t->preset = std::move(i->preset);
        t->postset = std::move(i->postset);
    } else {
        reserve_places(t->preset, i->preset.size + components_.postset_begin[k] - components_.arcs_begin[k]);
        reserve_places(t->postset, i->postset.size + components_.arcs_begin[k + 1] - components_.postset_begin[k]);
        std::copy(i->preset.begin(), i->preset.end(), t->preset.items);
        std::copy(i->postset.begin(), i->postset.end(), t->postset.items);
        t->preset.size = i->preset.size;
        t->postset.size = i->postset.size;
    }
    append_places(t->preset, component, components_.arcs_begin[k], components_.postset_begin[k]);
    append_places(t->postset, component, components_.postset_begin[k], components_.arcs_begin[k + 1]);
    return t;
}

void Composer::synchronise(Signal* signal)
{
    current_.clear();
    bool first = true;
    for (uint32_t n = participants_begin_[signal->index]; n < participants_begin_[signal->index + 1]; ++n) {
        const Participant& participant = participants_[n];
        const uint32_t c = participant.component;
        const uint32_t* g = transitions_begin(c, participant.component_signal);
        const size_t g_size = static_cast<size_t>(transitions_end(c, participant.component_signal) - g);
        if (first) {
            for (size_t k = 0; k < g_size; ++k)
                current_.push_back(new_transition(signal, sign_of(g[k]), c, g[k]));
            first = false;
            continue;
        }

        pending_of_g_.clear();
        for (size_t k = 0; k < g_size; ++k)
            pending_of_g_.emplace_back(sign_of(g[k]));

        next_.clear();
        for (StgTransition*& i : current_) {
            PendingPhases pending_i(i->sign);
            matches_.clear();
            for (size_t k = 0; k < g_size; ++k) {
                const TransitionSign ks = sign_of(g[k]);
                if (i->sign != SIGN_TOGGLE && ks != SIGN_TOGGLE && i->sign != ks)
                    continue;
                const TransitionSign l = i->sign == SIGN_TOGGLE ? ks : i->sign;
                if (l != SIGN_MINUS)
                    pending_i.plus = pending_of_g_[k].plus = false;
                if (l != SIGN_PLUS)
                    pending_i.minus = pending_of_g_[k].minus = false;
                matches_.push_back(static_cast<uint32_t>(k));
            }
            // i is kept (with -u) or dropped: when dropped, its last
            // product takes over its arc lists instead of copying them.
            const bool keep_i = pending_i.any() && keep_unused_phases_;
            for (size_t m = 0; m < matches_.size(); ++m) {
                const uint32_t k = g[matches_[m]];
                const TransitionSign l = i->sign == SIGN_TOGGLE ? sign_of(k) : i->sign;
                next_.push_back(product(signal, l, i, !keep_i && m + 1 == matches_.size(), c, k));
            }
            if (pending_i.any()) {
                report_warning(unsynchronised_phase_message(signal->name, pending_i.phase()));
                if (keep_i) {
                    i->sign = static_cast<TransitionSign>(pending_i.phase());
                    next_.push_back(i);
                    i = nullptr;
                }
            }
        }
        for (size_t k = 0; k < g_size; ++k) {
            if (!pending_of_g_[k].any())
                continue;
            const unsigned phase = pending_of_g_[k].phase();
            report_warning(unsynchronised_phase_message(signal->name, phase));
            if (keep_unused_phases_)
                next_.push_back(new_transition(signal, static_cast<TransitionSign>(phase), c, g[k]));
        }
        for (StgTransition* t : current_)
            delete t;
        current_.swap(next_);
    }

    unsigned instance[3] = {0, 0, 0};
    for (StgTransition* t : current_) {
        std::string& name = t->name;
        name.reserve(signal->name.size() + 12);
        name = signal->name;
        if (t->sign == SIGN_PLUS)
            name += '+';
        else if (t->sign == SIGN_MINUS)
            name += '-';
        unsigned& counter = instance[t->sign];
        if (counter > 0) {
            name += '/';
            name += std::to_string(counter);
        }
        ++counter;
        for (StgPlace* p : t->preset)
            append_transition(p->postset, t);
        for (StgPlace* p : t->postset)
            append_transition(p->preset, t);
        add_transition(*net_, t);
    }
    current_.clear();
}

template <class T>
void release(T& container)
{
    T().swap(container);
}

void Composer::release_working_tables()
{
    names_ = NameTable(0);
    release(last_participant_);
    release(participants_);
    release(participants_begin_);
    release(transitions_);
    release(transitions_begin_);
    release(signals_base_);
    release(current_);
    release(next_);
    release(pending_of_g_);
    release(matches_);
}

std::unique_ptr<StgNet> Composer::run(CompositionMode mode, FILE* log)
{
    for (size_t c = 0; c < components_.size(); ++c)
        for (uint32_t i = components_.outputs_begin[c]; i < components_.internals_begin[c]; ++i)
            register_interface_signal(static_cast<uint32_t>(c), i);
    for (size_t c = 0; c < components_.size(); ++c)
        for (uint32_t i = 0; i < components_.outputs_begin[c]; ++i)
            register_interface_signal(static_cast<uint32_t>(c), i);
    add_private_signals();
    sort_signals();
    add_places();

    for (Signal* s : net_->signals)
        synchronise(s);
    release_working_tables();

    for (StgPlace* p : net_->places)
        if (p->preset.size == 1 && p->postset.size == 1)
            p->name = implicit_place_name(p->preset[0]->name, p->postset[0]->name);

    if (mode != COMPOSE_KEEP) {
        for (Signal* s : net_->signals)
            if (common_interface_[s->index])
                s->kind = mode == COMPOSE_TO_INTERNAL ? SIGNAL_INTERNAL : SIGNAL_DUMMY;
        net_->sort_signals();
    }

    finalise(*net_);
    std::vector<StgPlace*> duplicates = find_duplicate_places_of_finalised(*net_);
    if (log)
        write_place_name_log(log, components_, places_, duplicates);
    remove_places(*net_, duplicates);
    return std::move(net_);
}

}  // namespace

Signal* add_signal_copy(StgNet& net, const Signal& signal)
{
    Signal* copy = new Signal(signal.name, signal.kind);
    copy->initial_value = signal.initial_value;
    copy->index = static_cast<uint32_t>(net.signals.size());
    net.signals.push_back(copy);
    return copy;
}

std::string unsynchronised_phase_message(const std::string& signal_name, unsigned phase)
{
    return "unsynchronised signal transition phase: " + signal_name + "+-~"[phase];
}

namespace {

// False after reporting an output of several components, unless allowed.
bool check_outputs(ComponentTables& components, bool allow_shared_outputs)
{
    size_t outputs = 0;
    for (size_t c = 0; c < components.size(); ++c)
        outputs += components.internals_begin[c] - components.outputs_begin[c];
    NameTable output_names(outputs);
    for (size_t c = 0; c < components.size(); ++c) {
        for (uint32_t i = components.outputs_begin[c]; i < components.internals_begin[c]; ++i) {
            Signal* output = &components.signals[components.signals_begin[c] + i];
            if (!output_names.enter(output) && !allow_shared_outputs) {
                report_error("parallel composition failed: " + output->name + " is an output of several STGs");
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
    ComponentTables tables = component_tables_of(components);
    return compose_stgs(tables, composition_mode, allow_shared_outputs, remove_places, keep_unused_phases, log);
}

std::unique_ptr<StgNet> compose_stgs(ComponentTables& components, CompositionMode composition_mode,
                                     bool allow_shared_outputs, bool remove_places, bool keep_unused_phases,
                                     FILE* log)
{
    if (!check_outputs(components, allow_shared_outputs))
        return nullptr;
    if (remove_places) {
        std::unordered_set<std::string> names;
        for (size_t c = 0; c < components.size(); ++c)
            for (uint32_t i = components.outputs_begin[c]; i < components.internals_begin[c]; ++i)
                names.insert(components.signal(c, i).name);
        prune_shared_input_places(components, names);
    }
    Composer composer(components, keep_unused_phases);
    return composer.run(composition_mode, log);
}
