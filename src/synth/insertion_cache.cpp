// The sub-function insertion question (g, target, F) and the cache of its
// answers.
#include <algorithm>
#include <cassert>

#include "boolean/bdd_operations.h"
#include "resolve/transformation_text.h"
#include "runtime/verbosity.h"
#include "runtime/messages.h"
#include "synth/decomposition_task_base.h"

// The two choices are indices into solutions, so they have to travel together with the vector. The
// body then empties the source by hand, because moving the vector and the handle does not clear
// the copied pointer and indices: the source would otherwise still look like an answer to its
// question, with a choice that has no record behind it.
InsertionCacheEntry::InsertionCacheEntry(InsertionCacheEntry&& other) noexcept
    : target_signal(other.target_signal),
      target_function(std::move(other.target_function)),
      best(other.best),
      best_local(other.best_local),
      solutions(std::move(other.solutions))
{
    other.target_signal = nullptr;
    other.target_function = BddHandle();
    other.best = CachedBest{};
    other.best_local = CachedBest{};
    other.solutions.clear();
}

InsertionCacheEntry& InsertionCacheEntry::operator=(InsertionCacheEntry&& other) noexcept
{
    // Without this test, assigning an entry to itself would wipe it, since the steps below end by
    // clearing the source.
    if (this != &other) {
        target_signal = other.target_signal;
        target_function = std::move(other.target_function);
        best = other.best;
        best_local = other.best_local;
        solutions = std::move(other.solutions);
        other.target_signal = nullptr;
        other.target_function = BddHandle();
        other.best = CachedBest{};
        other.best_local = CachedBest{};
        other.solutions.clear();
    }
    return *this;
}

// Resolves a stored choice to its record, or to null when the choice names none. The range is
// tested again after the assert because the assert disappears in builds with NDEBUG. The entry
// keeps ownership, so the pointer is good only until solutions changes.
const SubfunctionInsertion* InsertionCacheEntry::chosen(const CachedBest& choice) const
{
    if (!choice.is_record())
        return nullptr;
    assert(choice.index < solutions.size());
    return choice.index < solutions.size() ? solutions[choice.index].get() : nullptr;
}

// The constraint methods read the question from these members, not from parameters. The support
// signals are derived from g, so a new g must replace them at the same time.
void DecompositionTaskBase::set_insertion_target(const BddHandle& g, const Signal* target,
                                                 bool local, const BddHandle& f)
{
    subfunction_ = g;
    target_signal_ = target;
    local_only_ = local;
    target_function_ = f;
    support_signals_ = support_signals_of(g);
}

// Locality is not part of the key: a local and a global question about the same g, target and f
// share one entry and differ in the choice they read. The pointer leads into the vector kept for
// g, so adding another entry under the same g can invalidate it.
InsertionCacheEntry* DecompositionTaskBase::find_cache_entry(const BddHandle& g,
                                                             const Signal* target,
                                                             const BddHandle& f)
{
    auto it = insertion_cache_.find(g);
    if (it == insertion_cache_.end())
        return nullptr;
    for (InsertionCacheEntry& entry : it->second)
        if (entry.target_signal == target && entry.target_function == f)
            return &entry;
    return nullptr;
}

void DecompositionTaskBase::choose_best(InsertionCacheEntry& entry, bool local)
{
    // Sorting moves the records, so indices taken before this point no longer name the same
    // solutions.
    std::sort(entry.solutions.begin(), entry.solutions.end(),
              [](const auto& a, const auto& b) { return insertion_better(*a, *b); });
    // A local question must not settle a global choice that has not been computed yet. It stays
    // open, and a later global question runs its own search.
    const bool keep_global = local && entry.best.choice == CachedChoice::kNotComputed;
    if (!keep_global)
        entry.best = entry.solutions.empty() ? CachedBest::none() : CachedBest::record(0);
    entry.best_local = CachedBest::none();
    // The list is sorted, so the first record with one acknowledgement is the best local one. With
    // acknowledgements 2, 1, 1 in sorted order, best is record 0 and best_local is record 1.
    for (uint32_t i = 0; i < entry.solutions.size(); ++i)
        if (entry.solutions[i]->acknowledgements == 1) {
            entry.best_local = CachedBest::record(i);
            break;
        }
}

void DecompositionTaskBase::refresh_cache_entry(InsertionCacheEntry& entry)
{
    std::vector<std::unique_ptr<SubfunctionInsertion>> kept;
    CachedBest best = entry.best;
    CachedBest best_local = entry.best_local;
    for (uint32_t i = 0; i < entry.solutions.size(); ++i) {
        std::unique_ptr<SubfunctionInsertion>& s = entry.solutions[i];
        const std::vector<SignalInsertion>& list = s->insertions();
        // One insertion that does not fit is enough to discard the whole solution.
        bool applies = std::all_of(list.begin(), list.end(), [this](const SignalInsertion& r) {
            return r.fits_net(model());
        });
        // Indices shift as slots are removed: follow the kept records.
        auto follow = [&](CachedBest& choice, const CachedBest& old) {
            // This runs before the record is appended, so kept.size() is the index it is about to
            // get. If slot 0 is dropped and slots 1 and 2 stay, a choice of 2 becomes 1. A choice
            // whose record is dropped returns to the default state instead of sliding to a
            // neighbour.
            if (old.is_record() && old.index == i)
                choice =
                    applies ? CachedBest::record(static_cast<uint32_t>(kept.size())) : CachedBest{};
        };
        follow(best, entry.best);
        follow(best_local, entry.best_local);
        if (applies)
            kept.push_back(std::move(s));
    }
    entry.solutions = std::move(kept);
    entry.best = best;
    entry.best_local = best_local;
    // The null target marks the entry for removal by prune_insertion_cache. An entry that held no
    // solution to begin with is cleared too, so a stored failure does not outlive a prune.
    if (entry.solutions.empty()) {
        entry.target_signal = nullptr;
        entry.target_function = BddHandle();
        entry.best = CachedBest{};
        entry.best_local = CachedBest{};
    }
}

void DecompositionTaskBase::prune_insertion_cache()
{
    for (auto it = insertion_cache_.begin(); it != insertion_cache_.end();) {
        std::vector<InsertionCacheEntry>& entries = it->second;
        for (InsertionCacheEntry& entry : entries)
            refresh_cache_entry(entry);
        entries.erase(
            std::remove_if(entries.begin(), entries.end(),
                           [](const InsertionCacheEntry& e) { return e.target_signal == nullptr; }),
            entries.end());
        // A key without entries is removed as well. The iterator returned by erase must be used
        // here, since advancing one to an erased element is undefined behaviour.
        if (entries.empty())
            it = insertion_cache_.erase(it);
        else
            ++it;
    }
}

// Answers from the cache if a choice is stored there; otherwise it searches, merges the new
// solutions with the cached ones and ranks them together. The caller owns the returned copy, and
// null means that no solution could be chosen.
std::unique_ptr<SubfunctionInsertion> DecompositionTaskBase::insert_subfunction(
    const BddHandle& g_in, const Signal* target, bool local, const BddHandle& f_in)
{
    BddHandle g = g_in;
    BddHandle f = f_in;
    // Normalises the question so that a function and its complement share one cache key. If g is
    // the complement of h and f is v or c, with v the first auxiliary variable, the question
    // becomes h with f equal to not v or c, which describes the same target.
    if (g.is_complemented()) {
        g = kxbdd::bdd_not(g);
        f = kxbdd::bdd_compose(f, kxbdd::bdd_not(aux_variables_[0]), aux_variables_[0].top_index());
    }
    auto question_text = [&]() {
        std::string text = "\n\nTrying to insert subfunction $1=" + function_to_text(g) + " in [" +
                           target->name + "]=" + function_to_text(f);
        if (local)
            text += " LOCALLY";
        return text;
    };
    print_verbose(5, [&] { return format_message("%s", question_text().c_str()); });
    InsertionCacheEntry* entry = find_cache_entry(g, target, f);
    if (entry != nullptr) {
        const SubfunctionInsertion* used = nullptr;
        if (local && entry->best_local.is_record())
            used = entry->chosen(entry->best_local);
        else if (entry->best.is_record())
            used = entry->chosen(entry->best);
        if (used != nullptr) {
            print_verbose(5, "\nThe result is retrieved from the cache");
            return clone_subfunction_insertion(*used);
        }
    } else {
        // The entry is created before the search, so the lookup that follows the search finds one
        // even if nothing was found.
        std::vector<InsertionCacheEntry>& entries = insertion_cache_[g];
        entries.emplace_back(target, f);
        entry = &entries.back();
    }
    // From verbosity 5 the question was written before the cache was asked.
    if (!verbose_at(5))
        print_verbose(4, [&] { return format_message("%s", question_text().c_str()); });
    formula().reset();
    set_insertion_target(g, target, local, f);
    InsertionSets found = select_insertions();
    // The selection may add entries for other questions: find the entry
    // again by its key.
    entry = find_cache_entry(g, target, f);
    assert(entry != nullptr);
    if (!found.empty()) {
        // Kept last found first.
        for (auto it = found.rbegin(); it != found.rend(); ++it)
            entry->solutions.push_back(std::move(*it));
        // New solutions may rank above the cached ones, so the old choices are dropped before
        // choose_best looks at the merged list.
        entry->best = CachedBest{};
        entry->best_local = CachedBest{};
    }
    choose_best(*entry, local);
    print_verbose(4, [&] {
        std::string text = "\n\n" + std::to_string(entry->solutions.size()) +
                           " insertions for subfunction $1=" + function_to_text(g) + " in [" +
                           target->name + "]=" + function_to_text(f);
        if (local)
            text += " LOCALLY";
        return format_message("%s", text.c_str());
    });
    print_verbose(5, [&] {
        std::string text = ":";
        for (const auto& s : entry->solutions)
            text += format_message("\n%s%llu,%llu %s", s->expected_implementation ? " " : "#",
                                   static_cast<unsigned long long>(s->acknowledgements),
                                   static_cast<unsigned long long>(s->total_cost()),
                                   insertion_to_string(s->insertions()).c_str());
        return text;
    });
    const SubfunctionInsertion* r = entry->chosen(local ? entry->best_local : entry->best);
    if (r == nullptr) {
        print_verbose(4, "\nCannot insert a signal");
        return nullptr;
    }
    // The record itself stays in the cache, where later sorting or pruning may move or destroy it.
    std::unique_ptr<SubfunctionInsertion> copy = clone_subfunction_insertion(*r);
    print_verbose(4, [&] {
        return format_message("\nThe computed best insertion%s%s cost=%llu:\n %s",
                              copy->expected_implementation ? " EXP_IMPL" : "",
                              copy->acknowledgements == 1 ? " LOCAL" : "",
                              static_cast<unsigned long long>(copy->total_cost()),
                              insertion_to_string(copy->insertions()).c_str());
    });
    return copy;
}
