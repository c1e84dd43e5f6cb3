#pragma once
// The task of -R: resolves the encoding conflicts of the STG step by step.
#include <cstdint>

#include "resolve/resolution_task_base.h"

class EncodingResolutionTask : public ResolutionTaskBase {
public:
    // Task name "csc"; keeps its own copy of the options; never solves.
    EncodingResolutionTask(StgPrefix& prefix, const OptionMap& options);
    // Frees the conflict-core lists, then the base.
    ~EncodingResolutionTask() override;

    XmlNode* make_xml_result(XmlDocument& document) override;

    // After the run: the verdict through the result writer, "suggested a
    // transformation", or "all conflicts resolved" / "cannot make further
    // progress", with the counts of the applied transformations.
    void report();
};
