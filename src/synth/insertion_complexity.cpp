// Two cost terms of the recorded insertions of `$1`: the logic complexity
// (triggers of every output and internal signal and of `$1` after the
// insertion) and the unlock number (signals that stop alternating with
// `$1`, 4 per output or internal signal, 2 per input).
#include <algorithm>
#include <map>
#include <unordered_set>

#include "model/configuration.h"
#include "model/stg_transition_utils.h"
#include "resolve/cost_terms.h"
#include "resolve/insertion_occurrence.h"
#include "resolve/instance_events.h"
#include "resolve/transformation_text.h"
#include "runtime/verbosity.h"
#include "runtime/messages.h"
#include "runtime/options.h"
#include "synth/counted_configuration.h"
#include "synth/decomposition_task_base.h"

namespace {

// Compares the insertions themselves and not their addresses, so equal insertions from different
// solutions become neighbours and std::unique can merge them.
bool pointer_less(const SignalInsertion* a, const SignalInsertion* b)
{
    return SignalInsertion::less(*a, *b);
}

// The pointers do not own the records and keep the order of the sets, so one index j names the
// same solution in every table below. They also let the cost methods write their result into
// records reached through a const set.
std::vector<SubfunctionInsertion*> recorded(const InsertionSets& sets)
{
    std::vector<SubfunctionInsertion*> out;
    for (const std::unique_ptr<SubfunctionInsertion>& r : sets)
        out.push_back(r.get());
    return out;
}

// Per solution, whether it holds X[p].
std::vector<std::vector<bool>> containment(const std::vector<SubfunctionInsertion*>& records,
                                           const std::vector<const SignalInsertion*>& x)
{
    std::vector<std::vector<bool>> out;
    for (const SubfunctionInsertion* r : records) {
        // The binary search needs sorted input. A copy is sorted, so the record keeps its own
        // order.
        std::vector<SignalInsertion> own = r->insertions();
        std::sort(own.begin(), own.end(), SignalInsertion::less);
        std::vector<bool> row(x.size(), false);
        for (size_t p = 0; p < x.size(); ++p) {
            auto it = std::lower_bound(own.begin(), own.end(), *x[p], SignalInsertion::less);
            // lower_bound stops at the first element that is not less than the wanted one, which
            // may be a larger insertion, so equality still has to be tested.
            row[p] = it != own.end() && *it == *x[p];
        }
        out.push_back(std::move(row));
    }
    return out;
}

// The positions index the shared insertion list, and the row is one solution's line from
// containment. An empty list gives false.
bool contains_any(const std::vector<uint32_t>& positions, const std::vector<bool>& row)
{
    return std::any_of(positions.begin(), positions.end(), [&](uint32_t p) { return row[p]; });
}

// A signal with 3 triggers weighs 3, or 8 with powers of two, where a signal without triggers
// still weighs 1. Shifting a 64-bit value by 64 or more is undefined in C++, so such counts are
// caught first and give 0.
uint64_t weight(uint32_t k, bool power_of_two)
{
    if (!power_of_two)
        return k;
    return k >= 64 ? 0 : uint64_t{1} << k;
}

}  // namespace

// Merges the insertions of all solutions into one sorted list without duplicates. An insertion's
// position in it is the index p used by containment and by the trigger tables. The pointers lead
// into the records, so the sets must stay unchanged while the list is in use.
std::vector<const SignalInsertion*> recorded_insertion_set(const InsertionSets& sets)
{
    std::vector<const SignalInsertion*> x;
    for (const std::unique_ptr<SubfunctionInsertion>& r : sets)
        for (const SignalInsertion& i : r->insertions())
            x.push_back(&i);
    std::sort(x.begin(), x.end(), pointer_less);
    x.erase(std::unique(x.begin(), x.end(), [](const auto* a, const auto* b) { return *a == *b; }),
            x.end());
    return x;
}

void DecompositionTaskBase::logic_complexity(const InsertionSets& sets)
{
    std::vector<SubfunctionInsertion*> records = recorded(sets);
    if (records.empty())
        return;
    const std::vector<const SignalInsertion*> x = recorded_insertion_set(sets);
    // The order of x is kept because the positions in the returned tables are looked up in the
    // rows of holds. The cast is needed as list_insertions takes pointers to non-const insertions.
    std::vector<SignalInsertion*> listed;
    for (const SignalInsertion* r : x)
        listed.push_back(const_cast<SignalInsertion*>(r));
    const TriggerAnalysis tables = list_insertions(listed);
    const std::vector<std::vector<bool>> holds = containment(records, x);
    for (size_t j = 0; j < records.size(); ++j) {
        const bool power = options().pwr_of_2;
        std::vector<uint32_t> k(model().signals.size(), 0);
        for (const TriggerGroup& group : tables.groups) {
            // A group adds a trigger to its target if at least one of its entries is untouched by
            // the solution. With entries {0} and {2} and a solution holding insertions 0 and 1,
            // the first entry is hit and the second is not, so the trigger is counted once.
            bool survives = std::any_of(
                group.entries.begin(), group.entries.end(),
                [&](const std::vector<uint32_t>& l) { return !contains_any(l, holds[j]); });
            if (survives)
                ++k[group.target->index];
        }
        uint64_t sum = 0;
        for (uint32_t z = model().outputs_begin; z < model().dummies_begin; ++z) {
            // The new signal becomes one more trigger of z if the solution holds an insertion
            // listed for z. One is enough, and further ones add nothing.
            if (contains_any(tables.new_signal_target_candidates[z], holds[j]))
                ++k[z];
            sum += weight(k[z], power);
        }
        // The triggers of the new signal are counted over all signals, inputs included. With two
        // signals at 2 and 1 triggers and k_new at 2, the result is 2 + 1 + 2 = 5, or 4 + 2 + 4 =
        // 10 with powers of two.
        uint32_t k_new = 0;
        for (uint32_t s = 0; s < model().signals.size(); ++s)
            k_new += contains_any(tables.new_signal_trigger_candidates[s], holds[j]) ? 1 : 0;
        sum += weight(k_new, options().pwr_of_2);
        records[j]->logic = sum;
        print_verbose(6, [&] {
            return format_message("\nLogic complexity is %llu for the insertion %s",
                                  static_cast<unsigned long long>(sum),
                                  insertion_to_string(records[j]->insertions()).c_str());
        });
    }
}

CountedConfiguration counted(const StgPrefix& prefix, std::vector<StgEvent*> events)
{
    CountedConfiguration c;
    // The closure has to be taken first, because events is moved away on the next line.
    std::unordered_set<StgEvent*> set = causal_closure(events);
    c.events = std::move(events);
    c.members.insert(set.begin(), set.end());
    c.count.assign(prefix.transitions.size(), 0);
    for (const StgEvent* e : c.events)
        ++c.count[e->transition->index];
    return c;
}

// Builds the configuration of an event on first use and keeps it by event index. The vector holds
// pointers, so a later resize does not move the configurations, and references handed out earlier
// stay valid.
const CountedConfiguration& DecompositionTaskBase::counted_event(StgEvent* e)
{
    if (counted_events_.size() < model().events.size())
        counted_events_.resize(model().events.size());
    std::unique_ptr<CountedConfiguration>& c = counted_events_[e->index];
    if (c == nullptr)
        c = std::make_unique<CountedConfiguration>(counted(model(), {e}));
    return *c;
}

void DecompositionTaskBase::unlock_number(const InsertionSets& sets)
{
    std::vector<SubfunctionInsertion*> records = recorded(sets);
    if (records.empty())
        return;
    const std::vector<const SignalInsertion*> x = recorded_insertion_set(sets);
    const std::vector<std::vector<bool>> holds = containment(records, x);
    // The per-signal tables end where the dummies begin, so a dummy's index must not be used in
    // them. The tests for dummies in the loops below guard this.
    const uint32_t signals = model().dummies_begin;
    const std::vector<TransitionList> by_signal = transitions_by_signal(model(), false);
    std::vector<std::vector<bool>> phase(records.size(), std::vector<bool>(signals, false));
    std::vector<std::vector<bool>> unlocked(records.size(), std::vector<bool>(signals, false));
    std::vector<std::vector<const Signal*>> order(records.size());
    // A solution whose insertions are each one member of x places as many
    // new transitions in a configuration as its members do: the parities
    // of the members are counted once per configuration (`count_members`).
    std::vector<std::vector<size_t>> members(records.size());
    std::vector<bool> by_members(records.size(), false);
    for (size_t j = 0; j < records.size(); ++j) {
        for (size_t p = 0; p < x.size(); ++p)
            if (holds[j][p])
                members[j].push_back(p);
        // The sizes differ when a solution lists the same insertion twice, since x holds it once:
        // a list a, a, b has two members but three insertions. Such a solution is counted from its
        // own list.
        by_members[j] = members[j].size() == records[j]->insertions().size();
    }
    // Shared scratch for one configuration at a time. count_members must run for c before
    // parity_of_new is asked about the same c, or the parities of the previous configuration are
    // used.
    std::vector<bool> parities(x.size(), false);
    auto count_members = [&](const CountedConfiguration& c) {
        for (size_t p = 0; p < x.size(); ++p)
            parities[p] = insertion_occurrence_count(*x[p], c.count, c.events, c.members) % 2 != 0;
    };
    auto parity_of_new = [&](size_t j, const CountedConfiguration& c) {
        if (by_members[j]) {
            bool odd = false;
            // Adds parities modulo two: odd, odd, even gives even.
            for (size_t p : members[j])
                odd = odd != parities[p];
            return odd;
        }
        uint32_t n = 0;
        for (const SignalInsertion& r : records[j]->insertions())
            n += insertion_occurrence_count(r, c.count, c.events, c.members);
        return n % 2 != 0;
    };
    // A signal stays locked while its own count and the count of new transitions change parity in
    // step. If new_parity equals the phase bit, one occurrence of s passes, but two occurrences
    // unlock it, because no odd number of new transitions came between them. The early return
    // keeps a signal from entering order twice.
    auto test = [&](size_t j, const Signal* s, const CountedConfiguration& c, bool new_parity) {
        if (unlocked[j][s->index])
            return;
        uint32_t sum = 0;
        for (const StgTransition* t : by_signal[s->index])
            sum += c.count[t->index];
        if ((phase[j][s->index] != new_parity) == (sum % 2 != 0)) {
            unlocked[j][s->index] = true;
            order[j].push_back(s);
        }
    };
    // Phase bits: the parity of the new transitions already fired at each
    // signal's first event, against which every later state is compared.
    std::vector<bool> seen(signals, false);
    for (StgEvent* e : model().events) {
        const Signal* s = e->transition->signal;
        if (signal_is_dummy(s) || seen[s->index])
            continue;
        seen[s->index] = true;
        const CountedConfiguration& first = counted_event(e);
        count_members(first);
        for (size_t j = 0; j < records.size(); ++j)
            phase[j][s->index] = parity_of_new(j, first);
    }
    // Events that are the only source event of some instance, with the
    // solutions holding such an instance.
    std::vector<std::vector<size_t>> sole_source_of(model().events.size());
    for (size_t p = 0; p < x.size(); ++p)
        for (const InsertionInstance& instance : insertion_instances(*x[p])) {
            std::vector<StgEvent*> sources = insertion_source_events(instance);
            // Instances with several sources need a joint configuration and are handled in the
            // last loop.
            if (sources.size() != 1)
                continue;
            for (size_t j = 0; j < records.size(); ++j)
                if (holds[j][p])
                    sole_source_of[sources[0]->index].push_back(j);
        }
    for (StgEvent* e : model().events) {
        const Signal* s = e->transition->signal;
        // A dummy event has no signal to test, but it still matters if an instance starts from it,
        // because the other signals are then compared in its configuration.
        const bool marked = !sole_source_of[e->index].empty();
        if (signal_is_dummy(s) && !marked)
            continue;
        const CountedConfiguration& c = counted_event(e);
        count_members(c);
        if (!signal_is_dummy(s))
            for (size_t j = 0; j < records.size(); ++j)
                if (!unlocked[j][s->index])
                    test(j, s, c, parity_of_new(j, c));
        std::vector<size_t> holders = sole_source_of[e->index];
        std::sort(holders.begin(), holders.end());
        // A solution appears once per matching instance, so duplicates are removed to test it once
        // per event.
        holders.erase(std::unique(holders.begin(), holders.end()), holders.end());
        for (size_t j : holders) {
            const bool n = parity_of_new(j, c);
            for (uint32_t v = 0; v < signals; ++v)
                if (model().signals[v] != s)
                    test(j, model().signals[v], c, n);
        }
    }
    for (size_t p = 0; p < x.size(); ++p)
        for (const InsertionInstance& instance : insertion_instances(*x[p])) {
            std::vector<StgEvent*> sources = insertion_source_events(instance);
            if (sources.size() < 2)
                continue;
            // This configuration belongs to a group of events and not to a single one, so it is
            // built here and is not kept in counted_events_.
            const CountedConfiguration c = counted(model(), sources);
            count_members(c);
            for (size_t j = 0; j < records.size(); ++j) {
                if (!holds[j][p])
                    continue;
                const bool n = parity_of_new(j, c);
                for (uint32_t v = 0; v < signals; ++v)
                    test(j, model().signals[v], c, n);
            }
        }
    for (size_t j = 0; j < records.size(); ++j) {
        uint64_t number = 0;
        std::string names;
        for (const Signal* s : order[j]) {
            // One unlocked input and two unlocked outputs give 2 + 4 + 4 = 10.
            number += s->kind == SIGNAL_INPUT ? 2 : 4;
            names += " " + s->name;
        }
        records[j]->lock = number;
        print_verbose(6, [&] {
            return format_message("\nSignals unlocked with insertion %s:\n%s (unlock_number=%llu)",
                                  insertion_to_string(records[j]->insertions()).c_str(),
                                  names.c_str(), static_cast<unsigned long long>(number));
        });
    }
}
