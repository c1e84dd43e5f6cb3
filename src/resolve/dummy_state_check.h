#pragma once
// The end of a resolution that found no conflict core left: the cores were
// found on a prefix whose dummy cut-offs may hide states after dummies, so
// the resolved STG is unfolded again, keeping those states, and checked for
// CSC conflicts there.
#include "model/prefix.h"
#include "runtime/options.h"

// True when the STG of `prefix` is free of CSC conflicts on a prefix that
// shows every state the checks read; `prefix` itself when none of its
// cut-offs may hide one (no new unfolding then). Otherwise false after the
// warning that says why.
bool resolution_holds_after_dummies(const StgPrefix& prefix, const Options& options);
