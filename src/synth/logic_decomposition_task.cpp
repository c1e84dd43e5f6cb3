/*
 * Breaks the functions of the output and internal signals down to library gates by inserting new
 * signals into the STG step by step. Each step of run() realigns the kept decompositions with the
 * signals, synthesises the functions anew, chooses decompositions and inserts their subfunctions,
 * until nothing is left to insert or progress stalls. The slots in decompositions_ run parallel to
 * the signals from outputs_begin to dummies_begin as of the last follow_signals. The solution
 * lists describe the STG before the insertions and are emptied at the end of a step, while the
 * complex-gate solutions pass to the next one with their witnesses.
 */
#include "synth/logic_decomposition_task.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <variant>

#include "formats/stg_savers.h"
#include "logic/gate_library.h"
#include "model/stg_check.h"
#include "runtime/exit_status.h"
#include "runtime/verbosity.h"
#include "runtime/messages.h"
#include "runtime/options.h"
#include "runtime/progress_line.h"
#include "runtime/run_files.h"
#include "synth/decomposition_results.h"
#include "synth/decomposition_solution.h"
#include "synth/synthesis_results.h"
#include "synth/synthesis_task.h"

namespace {

// Shorter names first, equal lengths lexicographically.
bool name_length_less(const std::string& a, const std::string& b)
{
    // Puts csc2 before csc10. The two lists that reset_decompositions_over intersects must both be
    // sorted by this order.
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

bool signal_index_less(const Signal* a, const Signal* b)
{
    return a->index < b->index;
}

// The rules around the verbose reports.
constexpr size_t kRuleWidth = 52;
const std::string kDollars(kRuleWidth, '$');
const std::string kAts(kRuleWidth, '@');
constexpr const char kFailedToDecompose[] = "failed to decompose";
// Every solution kept.
constexpr int32_t kAllSolutions = -1;

// The alternatives an equation keeps (trim_alternatives): up to index Kept,
// and up to index Tied while they cost as much.
constexpr uint32_t kComplexGateKept = 4;
constexpr uint32_t kComplexGateTied = 8;
constexpr uint32_t kStandardCKept = 2;
constexpr uint32_t kStandardCTied = 4;
// Verbosity levels: the progress and the synthesis results, the re-used
// decompositions (the STG after every iteration: kVerboseStepStgs).
constexpr uint32_t kVerboseProgress = 1;
constexpr uint32_t kVerboseReuse = 2;

}  // namespace

LogicDecompositionTask::LogicDecompositionTask(StgPrefix& prefix, const Options& options,
                                               const CostCoefficients& coefficients,
                                               const std::string& library_file,
                                               LibraryWarnings warnings)
    : DecompositionTaskBase(prefix, options, coefficients),
      library_(load_gate_library(library_file.empty() ? nullptr : library_file.c_str()))
{
    // Loading the library can stop the run, and the gates are then left unprepared.
    if (!run_stopped())
        prepare_gates(warnings);
}

LogicDecompositionTask::~LogicDecompositionTask() = default;

void LogicDecompositionTask::set_decomposed_for_test(const Signal* signal, LogicExpr expression,
                                                     uint32_t literal_count)
{
    current_signal_ = signal;
    current_expression_ = std::move(expression);
    current_literal_count_ = literal_count;
}

void LogicDecompositionTask::set_candidates_for_test(std::vector<Decomposition> list)
{
    candidate_set_.clear();
    for (Decomposition& d : list)
        candidate_set_.insert(std::move(d));
}

// A later cost for the same decomposition replaces an earlier one.
void LogicDecompositionTask::set_boolean_costs_for_test(
    std::vector<std::pair<Decomposition, double>> costs)
{
    boolean_decomposition_cache_.clear();
    for (auto& [d, cost] : costs)
        boolean_decomposition_cache_.insert_or_assign(std::move(d), cost);
}

XmlNode* LogicDecompositionTask::make_xml_result(XmlDocument& document)
{
    // This string must outlive the call below: the failure text may be a pointer into it, and the
    // last argument compares addresses, not characters, to tell whether there is a separate text.
    const std::string positive = decomposition_result_text(solutions());
    const char* negative = decomposition_failure_text(model(), positive);
    return solutions().write_xml_result(document, positive.c_str(), negative,
                                        negative != positive.c_str());
}

// Collects the signals in the supports of the subfunctions, leaving out variables that stand for
// no signal, and returns them in index order without duplicates.
std::vector<const Signal*> LogicDecompositionTask::decomposition_input_signals(
    const Decomposition& d)
{
    std::vector<const Signal*> inputs;
    for (const SubFunction& s : d.subfunctions)
        for (unsigned v : s.function.support_indices())
            if (const Signal* signal = signal_of_variable(v))
                inputs.push_back(signal);
    // The signal's own value is fed back when no gate is set or the gate is sequential. A
    // COLLAPSED decomposition lists its signal only if the support contains it.
    if (d.kind != COLLAPSED && (!d.gate || library_.is_sequential(*d.gate)))
        inputs.push_back(d.signal);
    // Sorting by index also brings duplicates together, which unique needs.
    std::stable_sort(inputs.begin(), inputs.end(), signal_index_less);
    inputs.erase(std::unique(inputs.begin(), inputs.end()), inputs.end());
    return inputs;
}

// Insertions can shift signal indices, so the slots are matched by signal pointer. With owners a,
// b and signals now a, x, b, the decompositions of a and b move to slots 0 and 2 and x gets an
// empty one. The vector is replaced, so pointers to decompositions from the step before must not
// be used after this call.
void LogicDecompositionTask::follow_signals()
{
    std::vector<Decomposition> moved;
    std::vector<const Signal*> owners;
    for (uint32_t k = model().outputs_begin; k < model().dummies_begin; ++k) {
        const Signal* signal = model().signals[k];
        owners.push_back(signal);
        auto it = std::find(slot_owners_.begin(), slot_owners_.end(), signal);
        if (it == slot_owners_.end())
            moved.emplace_back();
        else
            moved.push_back(
                std::move(decompositions_[static_cast<size_t>(it - slot_owners_.begin())]));
    }
    decompositions_ = std::move(moved);
    slot_owners_ = std::move(owners);
}

void LogicDecompositionTask::report_failure()
{
    report_error(kFailedToDecompose);
    drop_decompositions();
}

// The slots and their owners are cleared together, since follow_signals uses a position in one as
// an index into the other.
void LogicDecompositionTask::drop_decompositions()
{
    decompositions_.clear();
    slot_owners_.clear();
    clear_insertion_cache();
}

// While hold_failure_ is set the message is stored instead of reported, unlike those of
// report_failure.
void LogicDecompositionTask::report_undecomposed(const std::string& message)
{
    if (hold_failure_)
        held_failure_.push_back(message);
    else
        report_error(message);
}

// Returns false in every case, so that callers can end the run with its result.
bool LogicDecompositionTask::fail_loop()
{
    report_undecomposed(kFailedToDecompose);
    drop_decompositions();
    set_solutions_.items.clear();
    reset_solutions_.items.clear();
    cg_solutions_.items.clear();
    clear_candidate_caches();
    return false;
}

// Has to run before the insertion is applied and while the solutions of this step exist: the cost
// noted here is the one from before the insertion, which progress_stalled compares with the cost
// after it.
void LogicDecompositionTask::note_insertion(const Signal* target)
{
    ++insertions_made_;
    ++insertions_per_target_[target->name];
    last_targets_.emplace_back(target->name, cg_solution_of(target).total_cost());
}

// True as well when there are no slots, so an STG without local signals counts as decomposed.
bool LogicDecompositionTask::decompositions_complete() const
{
    return std::all_of(decompositions_.begin(), decompositions_.end(), [](const Decomposition& d) {
        return d.kind != UNINITIALISED && d.directly_implementable;
    });
}

// Returns false, changing nothing, when the shared places were offered before or there are none.
// Otherwise the search starts afresh on the STG as it now stands: signals already inserted stay,
// and so does insertions_made_, so the overall cap spans both attempts.
bool LogicDecompositionTask::retry_with_shared_places()
{
    if (shared_place_insertions_offered() || shared_place_insertions().empty())
        return false;
    offer_shared_place_insertions();
    // Notes whether the offer came before any signal had been inserted.
    shared_offered_on_input_ = inserted_signal_names().empty();
    // Decompositions found without the shared places are dropped too, so that every signal is
    // searched again with them.
    for (Decomposition& d : decompositions_)
        d.reset();
    clear_insertion_cache();
    insertions_per_target_.clear();
    unchanged_insertions_.clear();
    last_targets_.clear();
    return true;
}

// Needs the complex gates of the current step and the targets noted in the last one, so it runs
// after the synthesis and before insert_chosen clears those targets. The first loop brings the
// streaks up to date, the second looks for a chosen signal that has to stop. The flag quiet marks
// the breaking up of gate trees that could also be kept as they are.
bool LogicDecompositionTask::progress_stalled(const std::vector<Decomposition*>& chosen, bool quiet,
                                              bool report)
{
    // An insertion that leaves its target's cost unchanged can still
    // change the function left to map: a NAND moved into a new signal can
    // turn a+bcd into a tree of two library cells, and a latch's input
    // taken out as a signal can leave the same number of literals over the
    // new signal several times before the rest fits a cell (the level-guard
    // while loop's csc2 on the built-in library: five literals four times,
    // four six times, then three). A run that would fail therefore goes on
    // until the caps; kept gate trees stop at the first unchanged cost.
    std::unordered_set<std::string> counted;
    for (const auto& [target, cost] : last_targets_) {
        // A target can be noted several times in one step, once for each subfunction inserted for
        // it, but must add to its streak once.
        const Signal* s = find_signal(model(), target);
        if (!s || !counted.insert(target).second)
            continue;
        uint32_t& streak = unchanged_insertions_[target];
        // A target whose cost goes 5, 5, 4 over two insertions has a streak of 1 and then 0.
        streak = cg_solution_of(s).total_cost() == cost ? streak + 1 : 0;
    }
    for (const Decomposition* d : chosen) {
        // A streak keeps its value through steps that insert nothing for the signal, so the search
        // through last_targets_ below makes sure that the unchanged cost belongs to the last step.
        const std::string& name = d->signal->name;
        // Kept gate trees end silently at the first unchanged cost.
        if (quiet && unchanged_insertions_[name] >= 1)
            for (const auto& [target, cost] : last_targets_)
                if (target == name && cg_solution_of(d->signal).total_cost() == cost)
                    return true;
        const char* why = nullptr;
        // The caps are tested before the next insertions, and a signal that has reached its own
        // cap is reported for that even if the overall cap is reached too.
        if (insertions_per_target_[name] >= kMaxInsertionsPerSignal)
            why = "the insertions for it reached the cap";
        if (!why && insertions_made_ >= kMaxInsertions)
            why = "the insertions reached the cap";
        if (why) {
            // The result is the same without a report. The caller withholds it when it keeps the
            // trees or can still retry.
            if (report)
                report_undecomposed("no decomposition for signal \"" + name + "\": " + why);
            return true;
        }
    }
    return false;
}

// Works on a copy of the options, because the solver is fixed here whatever the user chose for the
// rest of the run.
std::unique_ptr<SynthesisTask> LogicDecompositionTask::make_synthesis_task(SynthesisType type) const
{
    Options copy = options();
    copy.solver = SolverKind::kZchaff;
    auto task = std::make_unique<SynthesisTask>(mutable_model(), copy, type);
    // The loop's own status stays on the progress line.
    task->set_progress_status(false);
    if (codes_at_once_)
        task->set_reachable_codes(true, true);
    return task;
}

// Takes the task over and hands it back after a successful run. Null means that the failure has
// been reported and the decompositions dropped, so callers just return.
std::unique_ptr<SynthesisTask> LogicDecompositionTask::run_synthesis(
    std::unique_ptr<SynthesisTask> task)
{
    task->run();
    // An STG without output and internal signals has nothing to decompose.
    if (run_stopped() || (task->solutions().empty() && local_signal_count() != 0)) {
        report_failure();
        return nullptr;
    }
    return task;
}

// The inserted names are listed in order of insertion, so the newest are at the end. With csc0,
// csc1, csc2 and a count of 2 these are csc1 and csc2. The count is cut to the list's length so
// that the range cannot start before the list.
std::vector<std::string> LogicDecompositionTask::newest_signal_names(size_t count) const
{
    const std::vector<std::string>& inserted = inserted_signal_names();
    std::vector<std::string> new_names(inserted.end() - std::min(count, inserted.size()),
                                       inserted.end());
    std::sort(new_names.begin(), new_names.end(), name_length_less);
    return new_names;
}

// The task is returned although its solutions have been moved out, because run() keeps it until
// the end of the step.
std::unique_ptr<SynthesisTask> LogicDecompositionTask::synthesise_complex_gates()
{
    std::unique_ptr<SynthesisTask> task = make_synthesis_task(SynthesisType::kComplexGateRegions);
    // Emptied even when derivations are not kept, so what one step leaves behind is offered to the
    // next step at most.
    std::vector<EarlierDerivation> earlier = std::exchange(earlier_derivations_, {});
    if (keep_derivations_)
        task->offer_earlier_derivations(std::move(earlier));
    std::unique_ptr<SynthesisTask> cg_task = run_synthesis(std::move(task));
    if (!cg_task)
        return nullptr;
    kept_derivations_ += cg_task->kept_derivations();
    cg_task->trim_alternatives(kComplexGateKept, kComplexGateTied);
    if (verbose_at(kVerboseProgress)) {
        write_synthesis_results(*cg_task, "cerr");
        std::string costs = "\nCG signals' costs:";
        for (auto& s : cg_task->solutions().items) {
            costs += ' ';
            costs += std::to_string(s->total_cost());
        }
        print_verbose(kVerboseProgress, costs + "\n");
    }
    // Solutions and witnesses are taken together, as end_iteration pairs them by position.
    cg_solutions_ = cg_task->take_solutions();
    cg_witnesses_ = cg_task->take_witnesses();
    return cg_task;
}

bool LogicDecompositionTask::standard_c_on_demand(const SynthesisTask& task)
{
    // Below verbosity 1 nothing writes the solutions, and a derivation
    // warns only with inclusion constraints on a prefix with conflicts.
    return !verbose_at(kVerboseProgress) && !task.relation_warns();
}

void LogicDecompositionTask::trim_standard_c(SynthesisTask& task)
{
    task.trim_alternatives(kStandardCKept, kStandardCTied);
}

// Either sets up the task and leaves the functions to be derived when a slot is first asked for,
// or derives them all now. Both ways give two lists with one entry for each local signal, in
// signal order.
bool LogicDecompositionTask::synthesise_standard_c()
{
    std::unique_ptr<SynthesisTask> sc_task = make_synthesis_task(SynthesisType::kStandardC);
    if (standard_c_on_demand(*sc_task) && !run_stopped()) {
        standard_c_task_ = std::move(sc_task);
        // The null entries mark slots not derived yet, which standard_c_solutions_ready fills.
        set_solutions_.items.resize(local_signal_count());
        reset_solutions_.items.resize(local_signal_count());
        return true;
    }
    sc_task = run_synthesis(std::move(sc_task));
    if (!sc_task)
        return false;
    trim_standard_c(*sc_task);
    if (verbose_at(kVerboseProgress))
        write_synthesis_results(*sc_task, "cerr");
    SolutionList functions = sc_task->take_solutions();
    auto& items = functions.items;
    // The functions come in pairs, set before reset. From s0 r0 s1 r1 the loop collects s1 s0 and
    // r1 r0, and the reversals below restore the signal order.
    for (size_t k = items.size(); k >= 2; k -= 2) {
        reset_solutions_.add(std::move(items[k - 1]));
        set_solutions_.add(std::move(items[k - 2]));
    }
    std::reverse(set_solutions_.items.begin(), set_solutions_.items.end());
    std::reverse(reset_solutions_.items.begin(), reset_solutions_.items.end());
    return true;
}

// To be called before the slot's set and reset functions are read, since on demand they may still
// be null. False means that they cannot be had.
bool LogicDecompositionTask::standard_c_solutions_ready(size_t slot)
{
    if (slot >= set_solutions_.size() || slot >= reset_solutions_.size())
        return false;
    if (set_solutions_.items[slot] && reset_solutions_.items[slot])
        return true;
    // After one failure no further slot is tried. The flag stays up until run() sees it after the
    // choice and ends the run.
    if (!standard_c_task_ || standard_c_failed_)
        return false;
    // The task's solutions are the slot's two functions alone.
    standard_c_task_->take_solutions();
    // A derivation that does not give exactly two functions counts as failed, because the lines
    // below take the first as set and the second as reset.
    if (!standard_c_task_->derive_signal_functions(model().outputs_begin +
                                                   static_cast<uint32_t>(slot)) ||
        standard_c_task_->solutions().size() != 2) {
        standard_c_failed_ = true;
        return false;
    }
    trim_standard_c(*standard_c_task_);
    SolutionList derived = standard_c_task_->take_solutions();
    set_solutions_.items[slot] = std::move(derived.items[0]);
    reset_solutions_.items[slot] = std::move(derived.items[1]);
    return true;
}

// A kept decomposition is dropped when the signal's present complex gate has a newly inserted
// signal among its triggers or in the context of any alternative. If csc1 is new and a gate has
// the triggers a and csc1, its signal is decomposed again, while one over a and b keeps its
// result.
void LogicDecompositionTask::reset_decompositions_over(const std::vector<std::string>& new_names)
{
    std::vector<const Signal*> reused;
    for (uint32_t k = model().outputs_begin; k < model().dummies_begin; ++k) {
        const Signal* signal = model().signals[k];
        Decomposition& d = slot_of(signal);
        // New signals have nothing to re-use, and neither have those reset in the last step.
        if (d.kind == UNINITIALISED)
            continue;
        const SynthesisSolution& c = cg_solution_of(signal);
        std::vector<std::string> names = c.triggers;
        for (const SynthesisAlternative& a : c.alternatives)
            names.insert(names.end(), a.context.begin(), a.context.end());
        // set_intersection needs both ranges in the same order, and new_names comes sorted by
        // name_length_less.
        std::sort(names.begin(), names.end(), name_length_less);
        std::vector<std::string> common;
        std::set_intersection(names.begin(), names.end(), new_names.begin(), new_names.end(),
                              std::back_inserter(common), name_length_less);
        if (!common.empty())
            d.reset();
        else
            reused.push_back(signal);
    }
    for (const Signal* signal : reused)
        print_verbose(kVerboseReuse, [&] {
            return "\n\n\n\n\n" + kDollars + "\nRe-using decomposition for " + signal->name +
                   ":\n" + decomposition_to_string(slot_of(signal)) + "\n" + kDollars;
        });
}

// Adds decompositions that already map to gates but still have a non-trivial subfunction, so that
// insert_chosen turns these subfunctions into signals. MONOT ones are left alone. The pointers
// refer into decompositions_ and hold until the next follow_signals.
void LogicDecompositionTask::choose_down_to_trivial(std::vector<Decomposition*>& chosen)
{
    for (Decomposition& d : decompositions_) {
        if (d.kind == UNINITIALISED || d.kind == MONOT || !d.directly_implementable)
            continue;
        for (const SubFunction& s : d.subfunctions)
            if (!s.is_trivial()) {
                // One such subfunction is enough, and going on could add the decomposition twice.
                chosen.push_back(&d);
                break;
            }
    }
}

// Ends the run either way: with the results stored and the final files written, or through
// fail_loop after a message for the signals without a usable decomposition.
bool LogicDecompositionTask::record_decompositions()
{
    if (!decompositions_complete()) {
        report_match_rejections();
        for (size_t k = 0; k < decompositions_.size(); ++k) {
            const Decomposition& d = decompositions_[k];
            const std::string& name = model().signals[model().outputs_begin + k]->name;
            // Signals with match rejections are left out here, since report_match_rejections deals
            // with them.
            if (d.kind == UNINITIALISED && match_rejections_.count(name) == 0)
                report_undecomposed("no decomposition for signal \"" + name +
                                    "\": no candidate for it was found");
            else if (d.kind != UNINITIALISED && !d.directly_implementable)
                report_undecomposed("no decomposition for signal \"" + name +
                                    "\": no candidate for it is directly implementable");
        }
        return fail_loop();
    }
    SolutionList result(kAllSolutions);
    for (Decomposition& d : decompositions_) {
        const SynthesisSolution& c = cg_solution_of(d.signal);
        std::vector<const Signal*> triggers;
        // The solution stores trigger names, but the inputs below are signals, so the names are
        // looked up first. Inputs that are not triggers make up the context: inputs a, b, c with
        // trigger b give a and c.
        for (const std::string& name : c.triggers)
            if (const Signal* s = find_signal(model(), name))
                triggers.push_back(s);
        std::stable_sort(triggers.begin(), triggers.end(), signal_index_less);
        std::vector<std::string> context;
        for (const Signal* s : decomposition_input_signals(d))
            if (std::find(triggers.begin(), triggers.end(), s) == triggers.end())
                context.push_back(s->name);
        result.add(
            std::make_unique<DecompositionSolution>(*this, d, c.triggers, std::move(context)));
    }
    // The solutions above read these lists, so they are cleared only after the last solution has
    // been made.
    decompositions_.clear();
    slot_owners_.clear();
    cg_solutions_.items.clear();
    set_solutions_.items.clear();
    reset_solutions_.items.clear();
    clear_insertion_cache();
    solution_list() = std::move(result);
    save_stg_as_g(model(), kFinalStgFile);
    save_stg_as_mci(model(), kFinalPrefixFile);
    return true;
}

// Inserts the subfunctions of the chosen decompositions and returns the number of signals this
// added, which the next step uses to find their names.
size_t LogicDecompositionTask::insert_chosen(const std::vector<Decomposition*>& chosen)
{
    last_targets_.clear();
    print_verbose(kVerboseProgress, "\n\n" + kAts + "\nChosen decomposition(s):");
    for (Decomposition* d : chosen) {
        print_verbose(kVerboseProgress, [&] {
            return "\n\nSignal " + d->signal->name + ":\n" + decomposition_to_string(*d);
        });
        std::vector<SubFunction*> inserted;
        // A decomposition that maps to gates as it stands gives up all its non-trivial
        // subfunctions at once. Otherwise just the one picked by the search is inserted, and if
        // none was picked nothing is.
        if (d->directly_implementable && d->kind != MONOT) {
            for (SubFunction& f : d->subfunctions)
                if (!f.is_trivial())
                    inserted.push_back(&f);
        } else if (d->chosen) {
            inserted.push_back(d->chosen);
        }
        for (SubFunction* f : inserted) {
            if (!f->insertion)
                continue;
            // The remaining function, the target and the cost are settled before
            // apply_transformation, because they belong to the STG without the new signal.
            const BddHandle g = remaining_function(*d, *f);
            set_insertion_target(f->function, d->signal, d->is_local(), g);
            note_insertion(d->signal);
            apply_transformation(*f->insertion);
        }
        // The decomposition describes the function from before the insertion, so the signal has to
        // be decomposed anew.
        d->reset();
    }
    // The slots still have their number from the start of the step, so 5 slots with 7 local
    // signals now mean 2 new ones.
    const size_t n_new = local_signal_count() - decompositions_.size();
    print_verbose(kVerboseProgress, "\n%zu new signal(s) inserted\n%s", n_new, kAts.c_str());
    return n_new;
}

// Kept decompositions carry insertions that were found on the STG before this step's changes. One
// that no longer fits the net must not be applied later, so its whole decomposition is reset.
void LogicDecompositionTask::reset_stale_insertions()
{
    for (Decomposition& d : decompositions_) {
        if (d.kind == UNINITIALISED)
            continue;
        for (const SubFunction& f : d.subfunctions) {
            // A MONOT subfunction that has its gate and needs no extra acknowledgement does not
            // cause a reset, whatever its insertion looks like.
            if (d.kind == MONOT && f.extra_acknowledgements == 0 && f.is_implementable() &&
                f.match.gate)
                continue;
            if (!f.insertion)
                continue;
            // Other kinds of transformation give null here and are not checked.
            const auto* list =
                std::get_if<std::vector<SignalInsertion>>(&f.insertion->transformation);
            if (list && !std::all_of(list->begin(), list->end(), [this](const SignalInsertion& r) {
                    return r.fits_net(model());
                })) {
                // The reset concerns the decomposition whose subfunctions are being looped over,
                // so the loop must be left at once.
                d.reset();
                break;
            }
        }
    }
}

// Closes a step after insertions as well as before a retry, and leaves no solution or candidate of
// the old STG for the next step to read.
void LogicDecompositionTask::end_iteration()
{
    prune_insertion_cache();
    if (verbose_at(kVerboseStepStgs)) {
        const std::string stem = step_file_stem(inserted_signal_names().size());
        save_stg_as_g(model(), stem + ".g");
        save_stg_as_mci(model(), stem + ".mci");
    }
    // Solution k belongs to witness k. When the two counts differ the pairing is unknown, so
    // nothing is offered and the next step derives everything afresh. Ownership passes from the
    // list's base-class pointers to typed ones, which leaves null entries until the list is
    // cleared below.
    earlier_derivations_.clear();
    if (cg_witnesses_.size() == cg_solutions_.size())
        for (size_t k = 0; k < cg_witnesses_.size(); ++k)
            earlier_derivations_.push_back(EarlierDerivation{
                std::unique_ptr<SynthesisSolution>(
                    static_cast<SynthesisSolution*>(cg_solutions_.items[k].release())),
                std::move(cg_witnesses_[k])});
    cg_witnesses_.clear();
    cg_solutions_.items.clear();
    set_solutions_.items.clear();
    reset_solutions_.items.clear();
    clear_candidate_caches();
}

// Returns true only through record_decompositions. An early false comes from a failed synthesis, a
// stall without a retry or a stopped run.
bool LogicDecompositionTask::run()
{
    size_t n_new = 0;
    uint32_t steps = 0;
    for (;;) {
        progress_step("step " + std::to_string(++steps) + ", " +
                      count_of(inserted_signal_names().size(), "signal") + " inserted");
        // Must come before anything that looks up a slot, since the last step's insertions have
        // changed the signals.
        follow_signals();
        const std::vector<std::string> new_names = newest_signal_names(n_new);
        // Kept to the end of the iteration.
        progress_status("deriving the complex gates");
        const std::unique_ptr<SynthesisTask> cg_task = synthesise_complex_gates();
        if (!cg_task)
            return false;
        // The set and reset functions are needed only when a C-element gate was matched.
        if (c_element_match_.gate) {
            progress_status("deriving the standard C-elements");
            if (!synthesise_standard_c())
                return false;
        }
        // Kept decompositions over a signal inserted last time are redone.
        reset_decompositions_over(new_names);

        std::vector<Decomposition*> chosen = choose_decomposition();
        // The standard-C task reads the STG that the insertions change.
        standard_c_task_.reset();
        // A derivation on demand failed while the candidates were being compared, so the choice is
        // not used.
        if (std::exchange(standard_c_failed_, false)) {
            report_failure();
            return false;
        }
        // A gate tree's internal wires become signals, so that the STG
        // acknowledges each of them: with unbounded gate delays a wire nothing
        // waits for can lag behind its inputs and glitch the signal it drives.
        // Without -t a tree whose insertions make no progress is kept.
        const bool to_trivial = chosen.empty();
        // With trees that may be kept, breaking them up is optional, and a stall then records the
        // result instead of failing.
        const bool keep_trees = !options().decompose_down_to_trivial;
        if (to_trivial)
            choose_down_to_trivial(chosen);
        // A run that would fail goes on with the shared places.
        const bool quiet = to_trivial && keep_trees;
        // On success the caller must go straight on to the next step. No signal was inserted, so
        // the count of new ones goes back to zero.
        const auto retry = [&] {
            if (!retry_with_shared_places())
                return false;
            end_iteration();
            n_new = 0;
            return true;
        };
        // Nothing is left to insert. Complete decompositions are recorded, incomplete ones first
        // get the retry, and failing that record_decompositions reports them.
        if (chosen.empty()) {
            if (!decompositions_complete() && retry())
                continue;
            return record_decompositions();
        }
        // Mirrors the test in retry_with_shared_places without its effects, because
        // progress_stalled has to know beforehand whether a stall is final and should be reported.
        const bool can_retry =
            !quiet && !shared_place_insertions_offered() && !shared_place_insertions().empty();
        if (progress_stalled(chosen, quiet, !quiet && !can_retry)) {
            if (quiet)
                return record_decompositions();
            if (retry())
                continue;
            return fail_loop();
        }
        n_new = insert_chosen(chosen);
        // Must follow the insertions, as it tests the kept decompositions against the changed net.
        reset_stale_insertions();
        end_iteration();
        if (run_stopped())
            return false;
    }
}
