#include "unfold/unfold_records.h"

bool states_equal(const UnfoldState& a, const UnfoldState& b) {
    return a.hash == b.hash && a.marking == b.marking && a.code == b.code;
}

void destroy_candidate(UnfoldEvent* e) {
    for (UnfoldCondition* c : e->postset) delete c;
    delete e;
}
