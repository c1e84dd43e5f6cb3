#pragma once
// The task of -T: logic decomposition and technology mapping of the output
// and internal signals onto a gate library.
#include "synth/decomposition_task_base.h"

class LogicDecompositionTask : public DecompositionTaskBase {
public:
    // Never solves.
    LogicDecompositionTask(StgPrefix& prefix, const OptionMap& options);
    ~LogicDecompositionTask() override;

    XmlNode* make_xml_result(XmlDocument& document) override;
    // The whole decomposition loop, saving the intermediate and final STGs.
    bool run() override;

    // Loads the GENLIB library of that file (null: the built-in library)
    // and prepares its gates for matching; failures are reported.
    void load_gates(const char* file_name);
};
