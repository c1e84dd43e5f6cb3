#include "compose/dummy_renaming.h"

#include <string>
#include <vector>

#include "model/stg_check.h"

void rename_dummies(StgNet& net)
{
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
