/*
 * Replaces the dummy signals of an STG by one new signal per dummy transition, numbered in
 * transition order. Both forms first delete the old dummy signals, so their names are free again,
 * then pick names against the signals that remain, and add the new signals only at the end. The
 * pointer form links transitions to signals directly, while the flat form stores positions and has
 * to remap them after the last sort.
 */
#include "compose/dummy_renaming.h"

#include <string>
#include <vector>

#include "model/stg_check.h"

void rename_dummies(StgNet& net)
{
    // Collected before the deletion below, because the test reads the kind through the signal that
    // is about to be freed.
    std::vector<StgTransition*> dummies;
    for (StgTransition* t : net.transitions)
        if (t->signal->kind == SIGNAL_DUMMY)
            dummies.push_back(t);

    for (size_t i = net.dummies_begin; i < net.signals.size(); ++i)
        delete net.signals[i];
    net.signals.resize(net.dummies_begin);
    net.sort_signals();

    std::vector<Signal*> created;
    created.reserve(dummies.size());
    unsigned counter = 0;
    for (StgTransition* t : dummies) {
        std::string name;
        // The counter never goes back, so new names cannot clash with each other and only the
        // remaining signals are searched. With a signal dum2 present, three dummies become dum1,
        // dum3 and dum4.
        do
            name = "dum" + std::to_string(++counter);
        while (find_signal(net, name));
        Signal* s = new Signal(name, SIGNAL_DUMMY);
        t->name = std::move(name);
        t->signal = s;
        t->sign = SIGN_TOGGLE;
        created.push_back(s);
    }
    for (Signal* s : created) {
        s->index = static_cast<uint32_t>(net.signals.size());
        net.signals.push_back(s);
    }
    net.sort_signals();
}

void rename_dummies(ComposedStg& net)
{
    StgNet& signals = net.signals;
    for (size_t i = signals.dummies_begin; i < signals.signals.size(); ++i)
        delete signals.signals[i];
    signals.signals.resize(signals.dummies_begin);
    signals.sort_signals();

    std::vector<Signal*> created;
    unsigned counter = 0;
    for (size_t t = 0; t < net.transition_count(); ++t) {
        if (net.transition_signal[t] < signals.dummies_begin)
            continue;
        std::string name;
        do
            name = "dum" + std::to_string(++counter);
        while (find_signal(signals, name));
        net.transition_names[t] = net.add_name(name);
        net.transition_sign[t] = SIGN_TOGGLE;
        // The position the signal will have once appended: with 5 signals left, the third new one
        // gets 7.
        net.transition_signal[t] = static_cast<uint32_t>(signals.signals.size() + created.size());
        created.push_back(new Signal(std::move(name), SIGNAL_DUMMY));
    }
    // The transitions name signals by position: the non-dummy signals keep
    // theirs, and the new names sort among themselves as they were made
    // only when their lengths agree, so the positions are mapped.
    std::vector<Signal*> by_position = signals.signals;
    for (Signal* s : created) {
        s->index = static_cast<uint32_t>(signals.signals.size());
        signals.signals.push_back(s);
        by_position.push_back(s);
    }
    signals.sort_signals();
    for (uint32_t& s : net.transition_signal)
        s = by_position[s]->index;
}
