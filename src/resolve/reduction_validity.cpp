// The validity check of candidate reductions: one deadlock checker over the
// prefix with its cut-off marks set aside.
#include <algorithm>
#include <unordered_set>

#include "check/conflict_core.h"
#include "check/deadlock_checker.h"
#include "model/configuration.h"
#include "resolve/candidate_reductions.h"
#include "runtime/exit_status.h"
#include "runtime/options.h"

namespace {

// Sets every cut-off mark of the prefix aside for its lifetime and puts
// each one back, bit for bit, on every way out.
class CutoffMarksAside {
public:
    explicit CutoffMarksAside(StgPrefix& prefix) : prefix_(prefix)
    {
        saved_.reserve(prefix.events.size());
        for (StgEvent* e : prefix.events) {
            saved_.push_back(std::move(e->cutoff));
            e->cutoff = CutoffInfo<StgEvent>();
        }
    }
    ~CutoffMarksAside()
    {
        for (size_t i = 0; i < saved_.size() && i < prefix_.events.size(); ++i)
            prefix_.events[i]->cutoff = std::move(saved_[i]);
    }
    CutoffMarksAside(const CutoffMarksAside&) = delete;
    CutoffMarksAside& operator=(const CutoffMarksAside&) = delete;

private:
    StgPrefix& prefix_;
    std::vector<CutoffInfo<StgEvent>> saved_;
};

Options validity_options(Options options)
{
    options.method = 1;
    options.solver = SolverKind::kMinisat;
    options.all_solutions = 0;
    options.restrict_branching = false;
    options.store_cnf_formula = false;
    options.min_cost = false;
    options.output_configurations = true;
    options.inclusion_constraints = 0;
    return options;
}

size_t count_common(const std::vector<StgEvent*>& a, const std::vector<StgEvent*>& b)
{
    EventSet common;
    append_intersection(a.begin(), a.end(), b.begin(), b.end(), common);
    return common.size();
}

}  // namespace

void validate_reductions(std::vector<ConcurrencyReduction>& records, StgPrefix& prefix,
                         const Options& options)
{
    if (records.empty() || run_stopped())
        return;
    std::vector<std::vector<StgEvent*>> by_transition = events_by_transition(prefix, true);
    {
        CutoffMarksAside aside(prefix);
        std::unique_ptr<StgDeadlockChecker> checker =
            std::make_unique<StgDeadlockChecker>(prefix, validity_options(options), false);
        checker->emit_constraints(GROUP_PERMANENT);
        SatFormula& formula = checker->formula();
        ConfigurationVariables& block = checker->configurations()[0];
        int32_t group = formula.push_clause_group();
        for (ConcurrencyReduction& r : records) {
            if (run_stopped())
                break;
            std::vector<StgEvent*> sources;
            for (const StgTransition* u : r.sources)
                sources.insert(sources.end(), by_transition[u->index].begin(),
                               by_transition[u->index].end());
            std::sort(sources.begin(), sources.end(), node_index_less<StgEvent>);
            const std::vector<StgEvent*>& targets = by_transition[r.target->index];
            for (StgEvent* e : targets) {
                std::vector<StgEvent*> past = local_configuration(e);
                int64_t tokens = (r.marked ? 1 : 0) +
                                 static_cast<int64_t>(count_common(past, sources)) -
                                 static_cast<int64_t>(count_common(past, targets));
                if (tokens != -1)
                    continue;
                group = formula.renew_clause_group(group);
                Literal in = block.slot_variable_literal(e);
                formula.add_unit_clauses(1, &in, group, false);
                std::vector<StgEvent*> future = {e};
                std::unordered_set<StgEvent*> after = causal_future(future);
                std::unordered_set<StgEvent*> before(past.begin(), past.end());
                for (StgEvent* f : sources) {
                    if (before.count(f) != 0 || after.count(f) != 0)
                        continue;
                    Literal out = block.slot_variable_literal(f);
                    formula.add_unit_clauses(1, &out, group, true);
                }
                if (formula.solve()) {
                    r.target = nullptr;
                    r.marked = false;
                    break;
                }
            }
        }
    }
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [](const ConcurrencyReduction& r) { return r.target == nullptr; }),
                  records.end());
}
