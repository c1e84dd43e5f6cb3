#pragma once
#include "compose/composed_stg.h"
#include "model/stg_net.h"

// Gives every dummy transition a dummy signal of its own named "dum" + a
// number (skipping names of other signals); the transition takes the same
// name, without sign or instance suffix.
void rename_dummies(StgNet& net);
// The same on the flat form.
void rename_dummies(ComposedStg& net);
