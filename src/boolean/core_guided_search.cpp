/*
 * Searches for a model of least cost by closing the gap between a lower bound raised by
 * unsatisfiable cores and an upper bound set by models. The constructor turns costs into weighted
 * assumptions that the costly literals are false. run solves under the heaviest of them; a core
 * gives up its smallest weight to the lower bound and is relaxed into a totalizer whose outputs
 * become new assumptions, while a model lets lighter assumptions join. weight_ and order_ hold the
 * assumptions, and outputs_ links those made from totalizers to their next output. A core is read
 * from the formula right after the solve that found it.
 */
#include "boolean/core_guided_search.h"

#include <algorithm>

#include "boolean/sat_formula.h"
#include "boolean/sat_time.h"

uint64_t model_cost(SatFormula& formula, const WeightedLiterals& costs)
{
    uint64_t total = 0;
    for (const WeightedLiteral& c : costs)
        if (formula.model_literal_value(c.literal) == SAT_VALUE_TRUE)
            total += c.weight;
    return total;
}

bool costs_fit(const WeightedLiterals& costs)
{
    uint64_t total = 0;
    for (const WeightedLiteral& c : costs) {
        // The total never exceeds the limit, so the subtraction cannot wrap, whereas adding first
        // could.
        if (c.weight > (UINT64_MAX >> 2) - total)
            return false;
        total += c.weight;
    }
    return true;
}

// Expects a set that is already unsatisfiable. A literal whose removal leaves it so is dropped
// along with everything from first on that the new conflict does not mention; if {a, b, c, d}
// without a gives the conflict {b, d}, just these two remain. Any other result, a timeout
// included, counts the literal as needed. After a removal i stays put, because another literal now
// stands there.
void shrink_by_deletion(SatFormula& formula, LiteralVector& set, size_t first, size_t keep_at_least,
                        const std::function<SatResult(const LiteralVector&)>& solve)
{
    for (size_t i = first; i < set.size() && set.size() > keep_at_least;) {
        LiteralVector rest;
        for (size_t j = 0; j < set.size(); ++j)
            if (j != i)
                rest.push_back(set[j]);
        if (solve(rest) != SAT_RESULT_UNSAT) {
            ++i;
            continue;
        }
        LiteralVector conflict;
        formula.final_conflict(conflict);
        // The formula is unsatisfiable even without assumptions, so there is nothing to narrow
        // down and the set stays as it was.
        if (conflict.empty() && first == 0)
            return;
        // The literals before i stay needed; the rest keep their order.
        LiteralVector kept;
        for (size_t j = 0; j < set.size(); ++j)
            if (j != i && (j < first ||
                           std::find(conflict.begin(), conflict.end(), set[j]) != conflict.end()))
                kept.push_back(set[j]);
        set = std::move(kept);
    }
}

CoreGuidedSearch::CoreGuidedSearch(SatFormula& formula, const WeightedLiterals& costs)
    : formula_(formula), costs_(costs)
{
    // Per literal the summed weight; a literal and its negation share the
    // smaller weight as a constant.
    std::map<uint32_t, uint64_t> merged;
    for (const WeightedLiteral& c : costs) {
        if (c.weight == 0 || c.literal == LIT_FALSE)
            continue;
        if (c.literal == LIT_TRUE)
            lower_ += c.weight;
        else
            merged[c.literal.code] += c.weight;
    }
    for (auto& [code, w] : merged) {
        // One of the two literals is true in any model, so the smaller weight is always paid.
        // Weights 5 and 3 add 3 to the lower bound and leave 2 and 0. Skipping odd codes handles
        // each pair once.
        auto opposite = merged.find(code ^ 1u);
        if (opposite == merged.end() || (code & 1u) != 0)
            continue;
        const uint64_t shared = std::min(w, opposite->second);
        lower_ += shared;
        w -= shared;
        opposite->second -= shared;
    }
    // Follows the caller's order instead of the map's, and zeroes a weight once used so that a
    // repeated literal is not added again.
    for (const WeightedLiteral& c : costs) {
        if (c.literal == LIT_TRUE || c.literal == LIT_FALSE)
            continue;
        auto it = merged.find(c.literal.code);
        if (it == merged.end() || it->second == 0)
            continue;
        add_assumption(c.literal.negated(), it->second);
        it->second = 0;
    }
}

// Weight for a known assumption is added to what it has. Entries stay in order_ when their weight
// falls to zero, so they are never listed twice.
void CoreGuidedSearch::add_assumption(Literal a, uint64_t weight)
{
    auto [it, fresh] = weight_.emplace(a.code, 0);
    if (fresh)
        order_.push_back(a);
    it->second += weight;
}

// Merges the inputs pairwise in a tree into outputs where output k is forced true once at least k
// + 1 inputs are. The clauses go in this direction only, which is enough for assuming an output
// false to mean at most k. Two inputs a and b give NOT a OR r[0], NOT b OR r[0], and NOT a OR NOT
// b OR r[1].
LiteralVector CoreGuidedSearch::totalize(const LiteralVector& inputs)
{
    std::vector<LiteralVector> level;
    for (Literal l : inputs)
        level.push_back(LiteralVector{l});
    while (level.size() > 1) {
        std::vector<LiteralVector> next;
        for (size_t i = 0; i + 1 < level.size(); i += 2) {
            const LiteralVector& a = level[i];
            const LiteralVector& b = level[i + 1];
            LiteralVector r;
            for (uint32_t k = 0; k < a.size() + b.size(); ++k)
                r.push_back(formula_.new_frozen_literal(false));
            // At least i of a and j of b: at least i + j of both.
            for (uint32_t i2 = 0; i2 <= a.size(); ++i2)
                for (uint32_t j = 0; j <= b.size(); ++j) {
                    if (i2 + j == 0)
                        continue;
                    LiteralVector clause;
                    if (i2 > 0)
                        clause.push_back(a[i2 - 1].negated());
                    if (j > 0)
                        clause.push_back(b[j - 1].negated());
                    clause.push_back(r[i2 + j - 1]);
                    formula_.add_clause(clause, GROUP_PERMANENT);
                }
            next.push_back(std::move(r));
        }
        // An odd vector out moves up unchanged and is merged at a later level.
        if (level.size() % 2 == 1)
            next.push_back(std::move(level.back()));
        level = std::move(next);
    }
    return level.empty() ? LiteralVector() : level.front();
}

bool CoreGuidedSearch::refines(const LiteralVector& core) const
{
    if (settings.refine_cores)
        return true;
    for (Literal a : core)
        if (std::find(refined_.begin(), refined_.end(), a) != refined_.end())
            return true;
    return false;
}

// At least one assumption of the core must be broken, which costs no less than the smallest
// weight. Weights 3 and 5 raise the bound by 3 and leave 0 and 2. The core must not be empty, or
// the bound would grow by UINT64_MAX.
uint64_t CoreGuidedSearch::take_weight(const LiteralVector& core)
{
    uint64_t least = UINT64_MAX;
    for (Literal a : core)
        least = std::min(least, weight_[a.code]);
    lower_ += least;
    for (Literal a : core)
        weight_[a.code] -= least;
    return least;
}

// Restores the freedom that the core took away: breaking one of its assumptions is already paid
// for, and each further one costs least again. A core of three gets outputs 0 to 2 and the
// assumption that output 1 is false; should that turn up in a later core, output 2 takes over its
// weight there.
void CoreGuidedSearch::relax(const LiteralVector& core, uint64_t least, bool exhaust)
{
    LiteralVector violated;
    for (Literal a : core) {
        violated.push_back(a.negated());
        auto out = outputs_.find(a.code);
        if (out == outputs_.end())
            continue;
        // At least k inputs of that totalizer may now hold: the next output
        // takes the weight.
        const auto [t, k] = out->second;
        if (k + 1 < totalizers_[t].outputs.size()) {
            const Literal next = totalizers_[t].outputs[k + 1].negated();
            outputs_[next.code] = {t, k + 1};
            add_assumption(next, least);
        }
    }
    // The only assumption of the core is broken and paid for, so there is nothing left to count.
    if (core.size() < 2)
        return;
    Totalizer t;
    t.outputs = totalize(violated);
    // While no model has more than k of the inputs true, at least k + 1 are.
    uint32_t k = 1;
    // Each refuted bound proves one more broken assumption and pays for it at once. A solve that
    // runs out of its propagations ends the loop with the bound reached so far.
    while (exhaust && settings.exhaust_propagations > 0 && k < t.outputs.size() &&
           solve({t.outputs[k].negated()}, settings.exhaust_propagations) == SAT_RESULT_UNSAT) {
        lower_ += least;
        ++k;
    }
    const uint32_t index = static_cast<uint32_t>(totalizers_.size());
    totalizers_.push_back(std::move(t));
    // Every input is known to be true, so no output is left to assume false.
    if (k == totalizers_[index].outputs.size())
        return;
    const Literal bound = totalizers_[index].outputs[k].negated();
    outputs_[bound.code] = {index, k};
    add_assumption(bound, least);
}

// Picks the assumptions at or above the threshold. With harden it adds those heavier than the gap,
// since breaking one could not beat the best cost: with bounds 10 and 14, a weight of 5 is assumed
// even at threshold 8. The upper bound must not be below the lower, as the gap is unsigned; the
// loop in run ensures that.
LiteralVector CoreGuidedSearch::stratum(uint64_t threshold)
{
    const uint64_t gap = upper_ - lower_;
    LiteralVector assumptions;
    for (Literal a : order_) {
        const uint64_t w = weight_[a.code];
        if (w >= threshold || (settings.harden && w > gap))
            assumptions.push_back(a);
    }
    return assumptions;
}

// Every solve of the search passes through here, so that the effort limit covers them together.
// Negative propagations mean no limit for this call and negative effort none overall; otherwise
// the call gets at most what is left, and a spent budget reports a timeout without solving.
SatResult CoreGuidedSearch::solve(const LiteralVector& assumptions, int64_t propagations)
{
    if (settings.effort >= 0) {
        if (!effort_left())
            return SAT_RESULT_TIMEOUT;
        const int64_t left = settings.effort - spent_;
        if (propagations < 0 || propagations > left)
            propagations = left;
    }
    ++solves_;
    const uint64_t start = read_performance_counter();
    const uint64_t before = formula_.propagation_count();
    const SatResult result = formula_.solve_under(assumptions, propagations);
    const int64_t used = static_cast<int64_t>(
        std::min<uint64_t>(formula_.propagation_count() - before, INT64_MAX / 2));
    spent_ += used;
    if (!strata_.empty()) {
        CoreSearchStratum& current = strata_.back();
        ++current.solves;
        current.ticks += read_performance_counter() - start;
        current.propagations += used;
    }
    if (on_solve && result != SAT_RESULT_TIMEOUT)
        on_solve(read_performance_counter() - start, result == SAT_RESULT_SAT);
    return result;
}

// Solving again under just the core may yield a smaller conflict. It stops at the first round
// without gain, and the core held then is still a valid one.
void CoreGuidedSearch::trim(LiteralVector& core)
{
    for (uint32_t round = 0; round < settings.trim_rounds && core.size() > 1; ++round) {
        if (solve(core, -1) != SAT_RESULT_UNSAT)
            return;
        LiteralVector smaller;
        formula_.final_conflict(smaller);
        if (smaller.size() >= core.size() || smaller.empty())
            return;
        core = std::move(smaller);
    }
}

// Has to run before take_weight, which changes the weights sorted by here.
void CoreGuidedSearch::shrink(LiteralVector& core)
{
    if (settings.shrink_propagations <= 0)
        return;
    // Drop the lightest first: the heavier ones raise the bound more.
    std::stable_sort(core.begin(), core.end(),
                     [&](Literal a, Literal b) { return weight_[a.code] < weight_[b.code]; });
    shrink_by_deletion(formula_, core, 0, 1, [&](const LiteralVector& rest) {
        return solve(rest, settings.shrink_propagations);
    });
}

CoreSearchOutcome CoreGuidedSearch::run(uint64_t upper_bound, const ModelFound& found)
{
    upper_ = upper_bound;
    // Gives the largest weight strictly below the argument, or 0 if there is none: weights 8, 3,
    // 3, 1 give the thresholds 8, 3 and 1.
    auto next_threshold = [&](uint64_t below) {
        uint64_t best = 0;
        for (Literal a : order_) {
            const uint64_t w = weight_[a.code];
            if (w < below && w > best)
                best = w;
        }
        return best;
    };
    // Cores whose weight is taken but that await their totalizers.
    std::vector<std::pair<LiteralVector, uint64_t>> pending;
    auto relax_pending = [&] {
        for (const auto& [core, weight] : pending)
            relax(core, weight, refines(core));
        pending.clear();
    };
    uint64_t threshold = next_threshold(UINT64_MAX);
    while (lower_ < upper_) {
        if (threshold == 0) {
            // Nothing left to assume: any model costs the lower bound.
            threshold = 1;
        }
        // A stratum that has taken half the effort gives way to every
        // assumption left: the cores of the lighter strata raise the bound
        // too, and a bounded run then says more about its optimum.
        if (threshold > 1 && settings.effort >= 0 && !strata_.empty() &&
            strata_.back().threshold == threshold &&
            strata_.back().propagations >= settings.effort / 2)
            threshold = 1;
        if (strata_.empty() || strata_.back().threshold != threshold)
            strata_.push_back({.threshold = threshold});
        if (before_solve)
            before_solve(threshold);
        const SatResult result = solve(stratum(threshold), -1);
        if (result == SAT_RESULT_SAT) {
            const uint64_t cost = model_cost(formula_, costs_);
            if (cost < upper_) {
                upper_ = cost;
                found(cost);
            }
            // The model only shows that the reduced weights can be met. Relaxing adds the missing
            // assumptions, so the same threshold is tried again before a lighter one.
            if (!pending.empty()) {
                relax_pending();
                continue;
            }
            const uint64_t lower = next_threshold(threshold);
            // No lighter weight is left, so this model kept every assumption that still has
            // weight.
            if (lower == 0)
                break;
            threshold = lower;
            continue;
        }
        if (result == SAT_RESULT_TIMEOUT && settings.effort >= 0)
            return CORE_SEARCH_BOUNDED;
        if (result != SAT_RESULT_UNSAT)
            return CORE_SEARCH_FAILED;
        LiteralVector core;
        formula_.final_conflict(core);
        if (core.empty()) {
            // No model at all, or none that the bound has not ruled out.
            lower_ = upper_;
            break;
        }
        ++strata_.back().cores;
        // Decided on the full core, before trimming can remove the literals that call for
        // refinement.
        const bool refine = refines(core);
        if (refine) {
            trim(core);
            shrink(core);
        }
        // Taken after shrinking, as fewer literals can only raise the minimum: a core of 2, 5 and
        // 7 cut down to 5 and 7 lifts the bound by 5. It is also taken when relaxation is delayed,
        // so the next solve no longer assumes this same core at full weight.
        const uint64_t least = take_weight(core);
        if (settings.delay_relaxation)
            pending.emplace_back(std::move(core), least);
        else
            relax(core, least, refine);
    }
    // The optimal assumptions need every core's totalizer.
    relax_pending();
    return CORE_SEARCH_DONE;
}

// Complete only after run has returned CORE_SEARCH_DONE, because its other exits can leave cores
// without their totalizers.
LiteralVector CoreGuidedSearch::optimal_assumptions() const
{
    LiteralVector out;
    for (Literal a : order_)
        if (weight_.at(a.code) > 0)
            out.push_back(a);
    return out;
}
