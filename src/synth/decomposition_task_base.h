#pragma once
// The base of the -T task: the insertion machinery of the resolution
// tasks, task name "deco".
#include "resolve/resolution_task_base.h"

class DecompositionTaskBase : public ResolutionTaskBase {
public:
    DecompositionTaskBase(StgPrefix& prefix, const OptionMap& options);
    ~DecompositionTaskBase() override;
};
