#pragma once
// Finding the instances of signal insertions in a prefix, a batch at a
// time: the sets of conditions a new event before a transition consumes
// and the sets of maximal events a general insertion collects are
// enumerated by SAT over two configuration encodings, each built once per
// batch and reused through renewed clause groups.
#include <cstdint>
#include <memory>
#include <vector>

#include "boolean/sat_formula.h"
#include "encode/configuration_variables.h"
#include "model/prefix.h"
#include "resolve/insertion_instance.h"

class InstanceSearch {
public:
    explicit InstanceSearch(StgPrefix& prefix);
    ~InstanceSearch();
    InstanceSearch(const InstanceSearch&) = delete;
    InstanceSearch& operator=(const InstanceSearch&) = delete;

    // Unsorted instances of one insertion of the matching kind.
    InsertionInstanceList before_instances(const SignalInsertion& k);
    InsertionInstanceList after_instances(const SignalInsertion& k);
    InsertionInstanceList concurrent_instances(const SignalInsertion& k);
    InsertionInstanceList general_instances(const SignalInsertion& k);
    // The search of the record's kind.
    InsertionInstanceList instances(const SignalInsertion& k);

    // How many configuration encodings have been built (at most two per
    // batch).
    uint32_t encodings_built() const { return encodings_built_; }

private:
    // A formula with one configuration block and the block's literal tables
    // as they stood after the configuration clauses.
    struct SearchFormula {
        std::unique_ptr<SatFormula> formula;
        ConfigurationVariables block;
        std::vector<std::vector<LiteralSlot>> saved_tables;
        bool built = false;
    };

    // First use: the configuration encoding and the saved tables; later
    // uses: both search groups renewed and the tables restored.
    void prepare(SearchFormula& search);
    const std::vector<StgEvent*>& events_of(const StgTransition* t) const;
    const std::vector<StgCondition*>& conditions_of(const StgPlace* p) const;
    Literal cut_literal(const StgCondition* c);
    Literal occurrence(const StgEvent* e);
    // Non-cut-off consumers of the event's postset, sorted, each once.
    std::vector<StgEvent*> successors(const StgEvent* e) const;

    StgPrefix& prefix_;
    std::vector<std::vector<StgCondition*>> conditions_by_place_;
    std::vector<std::vector<StgEvent*>> events_by_transition_;
    SearchFormula conditions_search_;
    SearchFormula general_search_;
    Literal no_target_literal_ = LIT_UNSET;
    uint32_t encodings_built_ = 0;
};

// One sorted instance list per key, in key order, over one InstanceSearch;
// at verbosity 6 each list is written to standard error.
std::vector<InsertionInstanceList> report_instances(const std::vector<const SignalInsertion*>& keys,
                                                    StgPrefix& prefix,
                                                    uint32_t* encodings_built = nullptr);
