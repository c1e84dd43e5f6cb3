#include "compose/composition.h"

#include <algorithm>
#include <unordered_set>

#include "compose/duplicate_places.h"
#include "compose/place_removal.h"
#include "runtime/messages.h"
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

// A component's signal standing for a composed signal.
struct Participant {
    size_t component;
    const Signal* signal;
};

// The tables of one composition.
class Composer {
public:
    Composer(const std::vector<StgNet*>& components, bool keep_unused_phases)
        : components_(components), keep_unused_phases_(keep_unused_phases),
          transitions_by_signal_(components.size())
    {
        for (size_t c = 0; c < components.size(); ++c) {
            const StgNet& net = *components[c];
            auto& table = transitions_by_signal_[c];
            table.resize(net.signals.size());
            for (const StgTransition* t : net.transitions)
                table[t->signal->index].push_back(t);
        }
    }

    std::unique_ptr<StgNet> run(CompositionMode mode, FILE* log);

private:
    void register_interface_signal(size_t component, const Signal* signal);
    void add_private_signals();
    void add_places();
    void synchronise(Signal* signal);
    StgTransition* new_transition(Signal* signal, TransitionSign sign, const StgTransition* from);
    void append_places(NodeArray<StgPlace>& to, const NodeArray<StgPlace>& component_places);

    const std::vector<const StgTransition*>& transitions_of_signal(size_t component,
                                                            const Signal* signal) const
    {
        return transitions_by_signal_[component][signal->index];
    }

    const std::vector<StgNet*>& components_;
    bool keep_unused_phases_;
    std::unique_ptr<StgNet> net_ = std::make_unique<StgNet>();
    std::unordered_map<std::string, Signal*> signal_by_name_;
    std::unordered_set<Signal*> common_interface_;
    std::unordered_map<const Signal*, std::vector<Participant>> participants_;
    std::unordered_set<std::string> used_place_names_;
    PlaceCorrespondence places_;
    std::vector<std::vector<std::vector<const StgTransition*>>> transitions_by_signal_;
    unsigned internal_counter_ = 0;
    unsigned dummy_counter_ = 0;
    unsigned place_counter_ = 0;
};

void Composer::register_interface_signal(size_t component, const Signal* signal)
{
    Signal*& composed = signal_by_name_[signal->name];
    if (!composed)
        composed = add_signal_copy(*net_, *signal);
    else if (composed->kind == SIGNAL_OUTPUT)
        common_interface_.insert(composed);
    // A pair is entered once. A component registers its signals one after
    // the other, so a repeated pair can only follow its first entry.
    std::vector<Participant>& list = participants_[composed];
    if (list.empty() || list.back().component != component)
        list.push_back({component, signal});
}

void Composer::add_private_signals()
{
    for (size_t c = 0; c < components_.size(); ++c) {
        const StgNet& component = *components_[c];
        for (size_t i = component.internals_begin; i < component.signals.size(); ++i) {
            const Signal* s = component.signals[i];
            unsigned& counter = s->kind == SIGNAL_INTERNAL ? internal_counter_ : dummy_counter_;
            std::string name = s->name;
            while (signal_by_name_.count(name))
                name = s->name + "_" + std::to_string(++counter);
            Signal copy(name, s->kind);
            copy.initial_value = s->initial_value;
            Signal* composed = add_signal_copy(*net_, copy);
            signal_by_name_.emplace(std::move(name), composed);
            participants_[composed].push_back({c, s});
        }
    }
}

void Composer::add_places()
{
    for (const StgNet* component : components_) {
        for (const StgPlace* p : component->places) {
            const std::string base = !p->name.empty() && p->name[0] == '<' ? "aux" : p->name;
            std::string name = base;
            while (used_place_names_.count(name) || signal_by_name_.count(name))
                name = base + "_" + std::to_string(++place_counter_);
            used_place_names_.insert(name);
            StgPlace* composed = new StgPlace;
            composed->name = std::move(name);
            composed->tokens = p->tokens;
            add_place(*net_, composed);
            places_.emplace(p, composed);
        }
    }
}

void Composer::append_places(NodeArray<StgPlace>& to, const NodeArray<StgPlace>& component_places)
{
    for (const StgPlace* p : component_places)
        to.append(composed_place_of(places_, p));
}

StgTransition* Composer::new_transition(Signal* signal, TransitionSign sign,
                                        const StgTransition* from)
{
    StgTransition* t = new StgTransition;
    t->signal = signal;
    t->sign = sign;
    if (from) {
        append_places(t->preset, from->preset);
        append_places(t->postset, from->postset);
    }
    return t;
}

void Composer::synchronise(Signal* signal)
{
    std::vector<StgTransition*> current, next;
    bool first = true;
    auto found = participants_.find(signal);
    std::vector<Participant> participants =
        found == participants_.end() ? std::vector<Participant>() : found->second;
    std::stable_sort(participants.begin(), participants.end(),
                     [](const Participant& a, const Participant& b) { return a.component < b.component; });

    for (const Participant& participant : participants) {
        const std::vector<const StgTransition*>& g =
            transitions_of_signal(participant.component, participant.signal);
        if (first) {
            for (const StgTransition* h : g)
                current.push_back(new_transition(signal, h->sign, h));
            first = false;
            continue;
        }

        std::vector<PendingPhases> pending_of_g;
        pending_of_g.reserve(g.size());
        for (const StgTransition* k : g)
            pending_of_g.emplace_back(k->sign);

        for (StgTransition*& i : current) {
            PendingPhases pending_i(i->sign);
            for (size_t k = 0; k < g.size(); ++k) {
                const TransitionSign ks = g[k]->sign;
                if (i->sign != SIGN_TOGGLE && ks != SIGN_TOGGLE && i->sign != ks)
                    continue;
                const TransitionSign l = i->sign == SIGN_TOGGLE ? ks : i->sign;
                if (l != SIGN_MINUS)
                    pending_i.plus = pending_of_g[k].plus = false;
                if (l != SIGN_PLUS)
                    pending_i.minus = pending_of_g[k].minus = false;
                StgTransition* t = new_transition(signal, l, nullptr);
                t->preset = i->preset;
                append_places(t->preset, g[k]->preset);
                t->postset = i->postset;
                append_places(t->postset, g[k]->postset);
                next.push_back(t);
            }
            if (pending_i.any()) {
                report_warning(unsynchronised_phase_message(signal->name, pending_i.phase()));
                if (keep_unused_phases_) {
                    i->sign = static_cast<TransitionSign>(pending_i.phase());
                    next.push_back(i);
                    i = nullptr;
                }
            }
        }
        for (size_t k = 0; k < g.size(); ++k) {
            if (!pending_of_g[k].any())
                continue;
            const unsigned phase = pending_of_g[k].phase();
            report_warning(unsynchronised_phase_message(signal->name, phase));
            if (keep_unused_phases_)
                next.push_back(new_transition(signal, static_cast<TransitionSign>(phase), g[k]));
        }
        for (StgTransition* t : current)
            delete t;
        current.swap(next);
        next.clear();
    }

    unsigned instance[3] = {0, 0, 0};
    for (StgTransition* t : current) {
        std::string name = signal->name;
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
        t->name = std::move(name);
        for (StgPlace* p : t->preset)
            p->postset.append(t);
        for (StgPlace* p : t->postset)
            p->preset.append(t);
        add_transition(*net_, t);
    }
}

std::unique_ptr<StgNet> Composer::run(CompositionMode mode, FILE* log)
{
    for (size_t c = 0; c < components_.size(); ++c) {
        const StgNet& component = *components_[c];
        for (size_t i = component.outputs_begin; i < component.internals_begin; ++i)
            register_interface_signal(c, component.signals[i]);
    }
    for (size_t c = 0; c < components_.size(); ++c) {
        const StgNet& component = *components_[c];
        for (size_t i = 0; i < component.outputs_begin; ++i)
            register_interface_signal(c, component.signals[i]);
    }
    add_private_signals();
    net_->sort_signals();
    add_places();

    const std::vector<Signal*> signals = net_->signals;
    for (Signal* s : signals)
        synchronise(s);

    for (StgPlace* p : net_->places)
        if (p->preset.size == 1 && p->postset.size == 1)
            p->name = implicit_place_name(p->preset[0]->name, p->postset[0]->name);

    if (mode != COMPOSE_KEEP) {
        for (Signal* s : common_interface_)
            s->kind = mode == COMPOSE_TO_INTERNAL ? SIGNAL_INTERNAL : SIGNAL_DUMMY;
        net_->sort_signals();
    }

    finalise(*net_);
    std::vector<StgPlace*> duplicates = find_duplicate_places(*net_);
    if (log)
        write_place_name_log(log, components_, places_, duplicates);
    remove_places(*net_, duplicates);
    return std::move(net_);
}

}  // namespace

StgPlace* composed_place_of(const PlaceCorrespondence& places, const StgPlace* component_place)
{
    return places.at(component_place);
}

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

std::unique_ptr<StgNet> compose_stgs(const std::vector<StgNet*>& components,
                                     CompositionMode composition_mode, bool allow_shared_outputs,
                                     bool remove_places, bool keep_unused_phases, FILE* log)
{
    std::unordered_set<std::string> output_names;
    for (const StgNet* component : components) {
        for (size_t i = component->outputs_begin; i < component->internals_begin; ++i) {
            const std::string& name = component->signals[i]->name;
            if (!output_names.insert(name).second && !allow_shared_outputs) {
                report_error("parallel composition failed: " + name + " is an output of several STGs");
                return nullptr;
            }
        }
    }
    if (remove_places)
        prune_shared_input_places(components, output_names);
    Composer composer(components, keep_unused_phases);
    return composer.run(composition_mode, log);
}
