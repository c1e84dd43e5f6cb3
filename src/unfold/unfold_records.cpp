#include "unfold/unfold_records.h"

bool states_equal(const UnfoldState& a, const UnfoldState& b) {
    return a.hash == b.hash && a.marking == b.marking && a.code == b.code;
}

void destroy_candidate(UnfoldEvent* e) {
    for (UnfoldCondition* c : e->postset) delete c;
    delete e;
}

void UnfoldEvent::set_cutoff_correspondents(const std::vector<UnfoldEvent*>& maximal) {
    if (maximal.empty()) {
        set_cutoff_initial();
    } else if (maximal.size() == 1) {
        set_cutoff_event(maximal[0]);
    } else {
        cutoff = CUTOFF_SEVERAL;
        correspondent = nullptr;
        correspondents = maximal;
    }
}
