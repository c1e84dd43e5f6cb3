#pragma once
// MiniSat signals exhausted memory by an exception; it ends the run through
// the out-of-memory handler.
#include <minisat/mtl/XAlloc.h>

#include "runtime/runtime.h"

template <class F>
auto guarded(F&& f) -> decltype(f())
{
    try {
        return f();
    } catch (const Minisat::OutOfMemoryException&) {
        out_of_memory_handler();
    }
}
