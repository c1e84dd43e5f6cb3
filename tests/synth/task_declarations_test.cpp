// The -R, -E/-G/-S and -T tasks are declared but not built yet: these
// checks keep the declarations compiling against the code-conflict chain
// (every override matching a base operation) and the mode tasks concrete.
// Nothing constructs them, so no definition is needed to link.
#include <type_traits>

#include "check/encoding_conflict_checker.h"
#include "resolve/encoding_resolution_task.h"
#include "resolve/resolution_task_base.h"
#include "synth/decomposition_results.h"
#include "synth/decomposition_task_base.h"
#include "synth/logic_decomposition_task.h"
#include "synth/synthesis_results.h"
#include "synth/synthesis_task.h"

static_assert(std::is_base_of_v<EncodingConflictChecker, ResolutionTaskBase>);
static_assert(std::is_base_of_v<ResolutionTaskBase, EncodingResolutionTask>);
static_assert(std::is_base_of_v<ResolutionTaskBase, DecompositionTaskBase>);
static_assert(std::is_base_of_v<DecompositionTaskBase, LogicDecompositionTask>);
static_assert(std::is_base_of_v<EncodingConflictChecker, SynthesisTask>);
static_assert(std::is_abstract_v<ResolutionTaskBase>);
static_assert(!std::is_abstract_v<EncodingResolutionTask>);
static_assert(!std::is_abstract_v<SynthesisTask>);
static_assert(!std::is_abstract_v<LogicDecompositionTask>);
