#pragma once
// -T in up to two attempts on one prefix. The first is the task's loop as
// it stands: insertions on places shared with other transitions are
// offered only once the run over private places would fail, and then on
// the STG that run has left. When it still ends with a signal left
// undecomposed, the insertions it made may be what stands in the way: the
// prefix is set back to the input and decomposed once more with the shared
// places offered from the start. Only the attempt whose result stands
// reaches the user: the second one's netlist, or else the first one's
// errors and exit status, as if it had been the only one.
#include <cstdio>
#include <memory>
#include <string>

#include "model/prefix.h"
#include "runtime/options.h"
#include "synth/logic_decomposition_task.h"

class DecompositionAttempts {
public:
    // The first task is made here, on the prefix (lent: the attempts change
    // it in place and leave it as the standing task's STG).
    DecompositionAttempts(StgPrefix& prefix, const Options& options,
                          const CostCoefficients& coefficients, std::string library_file);
    ~DecompositionAttempts();
    DecompositionAttempts(const DecompositionAttempts&) = delete;
    DecompositionAttempts& operator=(const DecompositionAttempts&) = delete;

    // True when some attempt decomposed every signal.
    bool run();
    // The task whose result stands: the last one that ran.
    LogicDecompositionTask& task() { return *task_; }
    // Whether the second attempt was made.
    bool tried_again() const { return tried_again_; }
    void print_solver_statistics(FILE* stream) { task_->print_solver_statistics(stream); }

private:
    StgPrefix& prefix_;
    Options options_;
    CostCoefficients coefficients_;
    std::string library_file_;
    std::unique_ptr<LogicDecompositionTask> task_;
    bool tried_again_ = false;
};
