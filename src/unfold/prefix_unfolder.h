#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "model/prefix.h"
#include "unfold/nonlocal_cutoff.h"
#include "unfold/pe_finder.h"
#include "unfold/phase_times.h"
#include "unfold/prefix_mirror.h"
#include "unfold/unfolder_options.h"

enum ThreadPhase : uint32_t {
    PHASE_TERMINATE = 0,
    PHASE_IDLE = 1,
    PHASE_EXTENSIONS = 10,
    PHASE_CONCURRENCY_ROWS = 11,
    PHASE_NONLOCAL_CHECK = 12,
    PHASE_BATCH_ROW_BITS = 13,      // second pass of the concurrency rows
    PHASE_INITIAL_EXTENSIONS = 14,  // candidates on the initial marking
    PHASE_TAKE_RECORDS = 15,        // take_prefix: the model's records
    PHASE_TAKE_ARCS = 16,           // take_prefix: their arcs and marks
};

// Builds a complete finite prefix of the unfolding of an STG, batch by
// batch in the adequate order, with a pool of worker threads.
class PrefixUnfolder {
public:
    using ProgressCallback = std::function<void(const std::string&)>;

    // The prefix's net is a deep copy of `net`.
    PrefixUnfolder(const StgNet& net, const UnfolderOptions& options,
                   ProgressCallback callback = nullptr);
    // The prefix's net is `net` itself, which is left empty.
    PrefixUnfolder(StgNet&& net, const UnfolderOptions& options,
                   ProgressCallback callback = nullptr);
    virtual ~PrefixUnfolder();
    PrefixUnfolder(const PrefixUnfolder&) = delete;
    PrefixUnfolder& operator=(const PrefixUnfolder&) = delete;

    virtual void running_statistics();
    virtual void on_cutoff(UnfoldEvent* e);
    virtual void next_batch();
    virtual bool stop_requested() { return false; }
    virtual void finish();

    void run();
    // run, warn_no_non_cutoff_events, then gives the prefix away.
    StgPrefix run_all();
    // The finished prefix as model records over the unfolder's net, which
    // goes with it (call once); the unfolder keeps its own records for the
    // accessors below.
    StgPrefix take_prefix();
    void warn_no_non_cutoff_events();
    // Pieces of the initial candidates' phase.
    uint32_t initial_pieces() const;
    // Runs one phase with `count` items on every worker.
    void run_phase(uint32_t phase, uint32_t count);
    // Collects PhaseTimes from now on (off by default: it reads the clocks
    // twice per phase and thread).
    void record_phase_times() { timing_ = true; }
    const PhaseTimes& phase_times() const { return times_; }

    // The prefix: events in prefix order (cut-offs last), conditions with
    // the initial ones first.
    const UnfoldNet& net() const { return net_; }
    // The STG being unfolded (until take_prefix gives it away).
    const StgNet& stg() const { return prefix_; }
    // Some cut-off of the finished run has a correspondent that does not
    // stand for every state after it that the checks read
    // (StgAdequateOrder::keeps_states_visible).
    bool hides_states_after_dummies() const;
    const std::vector<UnfoldEvent*>& events() const { return events_; }
    const std::vector<UnfoldCondition*>& conditions() const { return conditions_; }
    bool has_concurrency_relation() const { return concurrency_relation_ != nullptr; }
    uint32_t number_of_threads() const { return number_of_threads_; }
    // The non-local checkers by worker (empty without the option).
    const std::vector<std::unique_ptr<NonLocalCutoffChecker>>& nonlocal_checkers() const
    {
        return nonlocal_checkers_;
    }

private:
    void process_batch();
    void add_batch();
    void add_event(UnfoldEvent* e);
    // The body of pool thread `worker` (1 and up).
    void worker_loop(uint32_t worker);
    // The generation after `seen`, once published: spinning a while first
    // when `spin`, then asleep until woken.
    uint32_t wait_for_generation(uint32_t seen, bool spin);
    // Takes and runs claims of generation g until none is left; false when
    // it got none.
    bool take_items(uint32_t worker, uint32_t generation);
    // Item v (as taken from the counter) of a phase.
    void run_item(uint32_t worker, uint32_t phase, int32_t v);
    void abandon_relation();
    // One piece of the records in one pass of take_prefix.
    void take_piece(StgPrefix& out, uint32_t pass, uint32_t piece);
    void check_concurrent_conditions();
    void split_groups();
    // The non-local check of the batch; false when an error ended it.
    bool check_nonlocal_cutoffs();

    // The unfolder's event and condition records; declared first, so that
    // it outlives every member that refers to records.
    BumpStorage records_{alignof(UnfoldEvent)};
    StgPrefix prefix_;
    UnfoldNet net_;
    std::vector<UnfoldEvent*> events_;
    std::vector<UnfoldCondition*> conditions_;
    bool no_cutoffs_;
    std::vector<std::vector<uint32_t>> conditions_by_place_;
    std::vector<SearchTree> search_trees_;
    std::vector<std::unique_ptr<PeFinder>> finders_;
    std::vector<UnfoldEvent*> cutoff_events_;
    std::unique_ptr<PrefixMirror> mirror_;
    std::vector<std::unique_ptr<NonLocalCutoffChecker>> nonlocal_checkers_;
    std::atomic<bool> nonlocal_failure_reported_{false};
    ConcurrencyRelation* concurrency_relation_ = nullptr;
    // The pool. A phase is published as a new generation in the claim word
    // (generation << 32 | items left); a thread that claims items of it may
    // read the phase's fields, which stay as they are until every item is
    // reported in done_items_. Threads wait for a generation by spinning a
    // short while after a phase they worked in, then asleep on work_cv_.
    uint32_t phase_ = PHASE_IDLE;
    uint32_t phase_count_ = 0;  // items of the running phase
    uint32_t generation_ = 0;   // of the last phase published
    alignas(64) std::atomic<uint64_t> claim_word_{0};
    alignas(64) std::atomic<uint32_t> done_items_{0};
    alignas(64) std::mutex pool_mutex_;
    std::condition_variable work_cv_;  // a new generation, or the end
    std::condition_variable done_cv_;  // the phase's last item is done
    uint32_t sleepers_ = 0;            // workers asleep on work_cv_
    bool controller_waiting_ = false;  // the controlling thread on done_cv_
    std::atomic<bool> terminating_{false};
    alignas(64) std::unique_ptr<CutoffTable> cutoff_table_;
    uint32_t group_count_ = 0;
    ProgressCallback progress_callback_;
    uint32_t number_of_threads_;
    std::vector<std::thread> threads_;
    bool threads_started_ = false;
    uint32_t current_size_ = kNoIndex;
    std::vector<UnfoldEvent*> batch_;
    std::vector<uint32_t> group_starts_;
    std::vector<uint32_t> group_sizes_;
    // The PHASE_EXTENSIONS items: the groups, large ones cut into pieces
    // while the relation is searched (each event's search is then on its own).
    std::vector<uint32_t> item_starts_;
    std::vector<uint32_t> item_sizes_;
    std::vector<UnfoldCondition*> initial_on_place_;  // PHASE_INITIAL_EXTENSIONS: by place
    StgPrefix* taken_ = nullptr;                      // take_prefix's result while its phases run
    uint32_t pending_ = 0;
    uint32_t cutoffs_found_ = 0;
    UnfolderOptions options_;
    FlatPrefix flat_prefix_;  // read by the finders' walkers
    std::unique_ptr<FinderContext> context_;
    bool timing_ = false;
    PhaseTimes times_;
    // By worker: the CPU a thread used in the phase of `generation`, written
    // before it reports its items.
    struct alignas(64) ThreadCpu {
        uint32_t generation = 0;
        double seconds = 0;
    };
    std::unique_ptr<ThreadCpu[]> phase_cpu_;
};

// Total order of candidates used to number a batch: latest preset
// producer (none first), transition, preset condition indices.
bool batch_event_less(const UnfoldEvent* a, const UnfoldEvent* b);

// One line per condition and event, in prefix order, naming places,
// transitions, arcs and cut-off marks: equal texts mean equal prefixes.
std::string format_prefix(const PrefixUnfolder& unfolder);
