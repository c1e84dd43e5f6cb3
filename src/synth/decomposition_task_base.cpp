// Construction, the variable tables and the listing of insertion sets of
// the -T task base.
#include "synth/decomposition_task_base.h"

#include <algorithm>
#include <cassert>

#include "boolean/bdd_manager.h"
#include "check/conflict_core.h"
#include "model/configuration.h"
#include "resolve/instance_events.h"
#include "runtime/exit_status.h"
#include "runtime/verbosity.h"
#include "synth/compatibility_formula.h"
#include "synth/counted_configuration.h"
#include "synth/expected_implementation_formula.h"

namespace {

// Used by the constructor and again by clear_candidate_caches, which asks for the same bucket
// count after emptying the map.
constexpr size_t kInitialBuckets = 8;
constexpr unsigned kAuxiliaryVariables = 8;

}  // namespace

size_t TransitionIdsHash::operator()(const std::vector<uint32_t>& ids) const
{
    return hash_id_vector(ids);
}

// Two null pointers compare as not less in either direction, which keeps this a strict order
// usable for sorting and binary search.
bool signal_support_less(const Signal* a, const Signal* b)
{
    // A variable without a signal (null) sorts last.
    if (a == nullptr || b == nullptr)
        return a != nullptr;
    // new_signal_ has no index (all ones): it sorts first, as index -1.
    return static_cast<int64_t>(static_cast<int32_t>(a->index)) <
           static_cast<int64_t>(static_cast<int32_t>(b->index));
}

BddHandle bdd_literal(const BddHandle& f, bool complement)
{
    return complement ? kxbdd::bdd_not(f) : f;
}

bool insertion_instance_less(const InsertionInstance& a, const InsertionInstance& b)
{
    return InsertionInstance::less(a, b);
}

bool insertion_better(const SubfunctionInsertion& a, const SubfunctionInsertion& b)
{
    // When the flags differ, a wins exactly if it is the one with the expected implementation.
    // Full ties return false, so neither record is better.
    if (a.expected_implementation != b.expected_implementation)
        return a.expected_implementation;
    if (a.acknowledgements != b.acknowledgements)
        return a.acknowledgements < b.acknowledgements;
    return a.total_cost() < b.total_cost();
}

DecompositionTaskBase::DecompositionTaskBase(StgPrefix& prefix, const Options& options,
                                             const CostCoefficients& coefficients)
    : ResolutionTaskBase("deco", prefix, options, coefficients),
      new_signal_("$1", SIGNAL_INTERNAL),
      insertion_cache_(kInitialBuckets),
      general_insertion_map_(kInitialBuckets)
{
    insertion_cache_.max_load_factor(1.0f);
    general_insertion_map_.max_load_factor(1.0f);
    // The predicate reads support_signals_ when it is called, so a new question changes the dummy
    // rule without setting the predicate again.
    set_dummy_predicate([this](const StgEvent* e) { return event_counts_as_dummy(e); });
    // The auxiliary variables must be taken before the signals are registered: counting from 3,
    // these eight occupy 3 to 10 and the first signal gets 11.
    for (unsigned i = 0; i < kAuxiliaryVariables; ++i)
        aux_variables_.push_back(BddHandle::variable(next_bdd_variable_++));
    // Ascending order matters, because register_signal accepts an index no greater than the number
    // of signals already in the table.
    for (uint32_t s = 0; s < model().dummies_begin; ++s)
        register_signal(model().signals[s]);
}

DecompositionTaskBase::~DecompositionTaskBase() = default;

// The binary search needs support_signals_ sorted by signal_support_less. A transition without a
// signal sorts past the support signals, is not found, and so counts as a dummy.
bool DecompositionTaskBase::event_counts_as_dummy(const StgEvent* e) const
{
    const Signal* s = e->transition->signal;
    return !std::binary_search(
        support_signals_.begin(), support_signals_.end(), s,
        [](const Signal* a, const Signal* b) { return signal_support_less(a, b); });
}

// An empty entry means "not computed yet". The returned reference lasts until the table grows or
// is cleared.
const std::vector<StgEvent*>& DecompositionTaskBase::kept_local_configuration(StgEvent* e)
{
    if (local_configurations_.size() < model().events.size())
        local_configurations_.resize(model().events.size());
    std::vector<StgEvent*>& past = local_configurations_[e->index];
    if (past.empty())
        past = local_configuration(e);
    return past;
}

// The variable number is the next free one, but its place in signal_variables_ is the signal's
// index. If five signals hold variables 11 to 15 and a new one arrives with index 3, it gets 16 at
// position 3, and the entries from 3 up move one place. variable_signals_ is indexed by variable,
// so nothing shifts there.
void DecompositionTaskBase::register_signal(Signal* signal)
{
    unsigned v = next_bdd_variable_++;
    assert(signal->index <= signal_variables_.size());
    signal_variables_.insert(signal_variables_.begin() + signal->index, BddHandle::variable(v));
    if (variable_signals_.size() <= v)
        variable_signals_.resize(v + 1, nullptr);
    variable_signals_[v] = signal;
}

const BddHandle& DecompositionTaskBase::signal_variable(const Signal* signal) const
{
    // This test has to come first: the new signal's index is all ones and would lie outside the
    // table.
    if (signal == &new_signal_)
        return aux_variables_[0];
    assert(signal->index < signal_variables_.size());
    return signal_variables_[signal->index];
}

void DecompositionTaskBase::grow_aux_variables(size_t count)
{
    while (aux_variables_.size() < count)
        aux_variables_.push_back(BddHandle::variable(kxbdd::bdd_variable_count()));
}

void DecompositionTaskBase::set_variable_signal_for_test(size_t variable, Signal* signal)
{
    if (variable_signals_.size() <= variable)
        variable_signals_.resize(variable + 1);
    variable_signals_[variable] = signal;
}

Signal* DecompositionTaskBase::signal_of_variable(unsigned index)
{
    // Checked before the table, which holds no signal for the auxiliary variables.
    if (!aux_variables_.empty() && index == aux_variables_[0].top_index())
        return &new_signal_;
    if (index < variable_signals_.size())
        return variable_signals_[index];
    return nullptr;
}

bool DecompositionTaskBase::kept_answers() const
{
    return !verbose_at(5);
}

// insertion_cache_ is left alone here; clear_insertion_cache is what empties it.
void DecompositionTaskBase::clear_candidate_caches()
{
    ResolutionTaskBase::clear_candidate_caches();
    lock_underapproximation_.clear();
    candidate_concurrent_signals_.clear();
    candidates_subfunction_ = BddHandle();
    general_insertion_map_.clear();
    general_insertion_map_.rehash(kInitialBuckets);
    shared_place_insertions_computed_ = false;
    shared_place_insertions_.clear();
    question_memo_.clear();
    expected_formula_.reset();
    compatibility_formulas_.clear();
    local_configurations_.clear();
    counted_events_.clear();
}

void DecompositionTaskBase::drop_trailing_candidates()
{
    ResolutionTaskBase::drop_trailing_candidates();
    const CandidateCache& cache = candidate_cache();
    // The lists are matched to candidates by position, so they are cut to the new length after the
    // base has dropped its candidates.
    if (cache.computed() && candidate_concurrent_signals_.size() > cache.all().size())
        candidate_concurrent_signals_.resize(cache.all().size());
}

bool DecompositionTaskBase::insertion_apply_flag()
{
    static const std::vector<SignalInsertion> none;
    return insertion_apply_flag(applying_ != nullptr ? *applying_ : none);
}

bool DecompositionTaskBase::insertion_apply_flag(const std::vector<SignalInsertion>& insertions)
{
    // One value per BDD variable, all 0 at first; the loop then sets the support signals that
    // start at 1. The new signal is skipped because its own value is what is being worked out.
    std::vector<int> assignment(std::max<size_t>(variable_signals_.size(), next_bdd_variable_), 0);
    for (const Signal* s : support_signals_) {
        if (s == &new_signal_ || s->initial_value != VALUE_1)
            continue;
        unsigned v = signal_variable(s).top_index();
        if (assignment.size() <= v)
            assignment.resize(v + 1, 0);
        assignment[v] = 1;
    }
    // Without a sub-function the value is false.
    const bool value = !subfunction_.is_empty() && kxbdd::bdd_eval(subfunction_, assignment);
    for (const SignalInsertion& r : insertions)
        for (const InsertionInstance& instance : insertion_instances(r)) {
            // If no source events remain once dummies are replaced by their predecessors, the
            // instance can fire from the initial state. The signal must then start at the opposite
            // value, so that its first transition leads to g. With g = 1 initially it starts at 0.
            // The first such instance decides.
            std::vector<StgEvent*> sources = insertion_source_events(instance);
            replace_dummy_events_by_predecessors(sources);
            if (sources.empty())
                return !value;
        }
    return value;
}

void DecompositionTaskBase::apply_transformation(const ResolutionSolution& solution)
{
    const size_t before = inserted_signal_names().size();
    // The kept answers were about the STG before this change.
    question_memo_.clear();
    expected_formula_.reset();
    compatibility_formulas_.clear();
    local_configurations_.clear();
    counted_events_.clear();
    // Lets insertion_apply_flag() see the list while the base applies it. The pointer refers into
    // the caller's solution, so it is reset straight after the call.
    if (solution.is_insertion())
        applying_ = &std::get<std::vector<SignalInsertion>>(solution.transformation);
    ResolutionTaskBase::apply_transformation(solution);
    applying_ = nullptr;
    // No new name means that no signal was inserted, so there is none to give a variable to.
    if (inserted_signal_names().size() == before)
        return;
    const std::string& name = inserted_signal_names().back();
    for (Signal* s : model().signals)
        if (s->name == name) {
            register_signal(s);
            return;
        }
}

// Emits the choice constraints, then turns each model, as seen through the projection literals,
// into one set. A stopped run returns nothing, even if some sets were already found.
InsertionSets DecompositionTaskBase::enumerate_insertion_sets(uint32_t limit)
{
    // The callback is passed with a plain context pointer and captures nothing, so whatever it
    // needs travels in this struct. The weights are a copy, and changing them leaves the task's
    // coefficients as they were.
    struct Listing {
        DecompositionTaskBase* task;
        CostCoefficients weights;
        InsertionSets sets;
    } listing{this, coefficients(), {}};
    // A local question ranks without the logic term.
    if (local_only_)
        listing.weights.coeff_logic = 0;
    emit_constraints(GROUP_PERMANENT);
    LiteralVector projection;
    solution_literals(projection);
    if (run_stopped())
        return {};
    auto add_set = [](const TernaryVector&, void* context) {
        auto& l = *static_cast<Listing*>(context);
        auto set = std::make_unique<SubfunctionInsertion>(l.weights);
        l.task->add_selected_insertions(*set);
        l.sets.push_back(std::move(set));
    };
    formula().enumerate_models(projection, formula().blocking_group(), add_set, &listing, limit);
    if (run_stopped())
        return {};
    renew_formula();
    // The explicit move is required: a member of a local struct is not moved implicitly on return,
    // and a vector of unique_ptr cannot be copied.
    return std::move(listing.sets);
}
