/*
 * Grows the prefix in rounds: the finders file candidate events in buckets by size, next_batch
 * collects the lowest bucket over all finders, and process_batch sorts, numbers and appends those
 * events, after which the finders search for extensions of them. Cut-offs are set aside along the
 * way and numbered last, in finish(). The heavy steps run as phases on a thread pool, where the
 * calling thread acts as worker 0. run_phase returns only once the items of its phase are reported
 * done, so the code between two phases changes events_, conditions_ and batch_ without a lock.
 * Numbering happens only there, which keeps indices independent of thread timing.
 */
#include "unfold/prefix_unfolder.h"

#include <algorithm>

#include "runtime/exit_status.h"
#include "runtime/verbosity.h"
#include "runtime/messages.h"
#include "runtime/runtime.h"

static const char kRelationAbandoned[] = "\n The concurrency relation is abandoned\n";
// Used at both ends of a phase: run_phase wakes one sleeper per 16 items, and take_items turns a
// worker away when fewer than 16 are left on its arrival. A phase of 15 items therefore runs
// wholly on the calling thread.
static constexpr uint32_t kItemsPerWorker = 16;
static constexpr uint32_t kMaxClaim = 32;
static constexpr double kSpinSeconds = 50e-6;
static constexpr uint32_t kClaimShares = 4;
static constexpr uint32_t kEventsPerPiece = 16;
static constexpr uint32_t kTransitionsPerPiece = 64;
static constexpr uint32_t kTransitionsPerTreeThread = 1u << 20;

// Compares indices, not addresses, so the result does not depend on which finder filed an event.
// The producer key is index + 1, with 0 for none: producer 0 gives key 1. The 64-bit key keeps the
// + 1 from wrapping at the largest 32-bit index.
bool batch_event_less(const UnfoldEvent* a, const UnfoldEvent* b)
{
    // A missing producer (all preset conditions initial) sorts first.
    uint64_t ka = a->latest_producer == nullptr ? 0 : uint64_t(a->latest_producer->index) + 1;
    uint64_t kb = b->latest_producer == nullptr ? 0 : uint64_t(b->latest_producer->index) + 1;
    if (ka != kb)
        return ka < kb;
    if (a->transition != b->transition)
        return a->transition < b->transition;
    size_t n = std::min(a->preset.size(), b->preset.size());
    for (size_t i = 0; i < n; ++i)
        if (a->preset[i]->index != b->preset[i]->index)
            return a->preset[i]->index < b->preset[i]->index;
    // With an equal common part the shorter preset goes first; equal presets give false, as
    // std::sort needs from a strict order.
    return a->preset.size() < b->preset.size();
}

// Gives the copying constructor a net of its own, which it can hand to the moving constructor as a
// temporary.
static StgNet copy_of(const StgNet& net)
{
    StgNet copy;
    copy.copy_from(net);
    return copy;
}

// Moves only the StgNet part in; the records that StgPrefix adds to it stay as default
// construction leaves them.
static StgPrefix prefix_over(StgNet&& net)
{
    StgPrefix prefix;
    prefix.StgNet::move_from(net);
    return prefix;
}

PrefixUnfolder::PrefixUnfolder(const StgNet& net, const UnfolderOptions& options,
                               ProgressCallback callback)
    : PrefixUnfolder(copy_of(net), options, std::move(callback))
{
}

// Members are initialized in the order of their declaration, not of this list. net_ is built from
// prefix_, so prefix_ must stay declared before it.
PrefixUnfolder::PrefixUnfolder(StgNet&& net, const UnfolderOptions& options,
                               ProgressCallback callback)
    : prefix_(prefix_over(std::move(net))),
      net_(unfold_net_from_stg(prefix_)),
      no_cutoffs_(options.no_cutoffs != 0),
      progress_callback_(std::move(callback)),
      number_of_threads_(clamp_thread_count(options.number_of_threads)),
      options_(options)
{
    ConfigurationScratch scratch(net_);
    cutoff_table_ = std::make_unique<CutoffTable>(scratch.initial_state());
    phase_cpu_.reset(new ThreadCpu[number_of_threads_]);
    threads_.resize(number_of_threads_);
    conditions_by_place_.resize(net_.places.size());
    // A tree costs about 0.1 us per transition. Trees built by threads of
    // their own live in those threads' heaps, on small pages, and are read
    // from other cores: at 160,000 transitions that cost three times the
    // CPU and more time than one thread, so threads only for huge nets.
    uint32_t tree_threads =
        std::min(number_of_threads_,
                 1 + static_cast<uint32_t>(net_.transitions.size() / kTransitionsPerTreeThread));
    // For 160,000 transitions the division gives 0 and one thread builds the trees; for 3,000,000
    // it gives 2, hence three threads if the pool is that large.
    search_trees_ = build_search_trees(net_, options.unoptimized_trees != 0, tree_threads);
    if (options.conc_rel_size != 0)
        concurrency_relation_ = new ConcurrencyRelation(conditions_, options.conc_rel_size);
    // One checker per worker, since run_item picks it by worker number; they share the mirror and
    // the flag for a reported failure.
    if (options.non_local_correspondents != 0) {
        mirror_ = std::make_unique<PrefixMirror>(prefix_);
        for (uint32_t i = 0; i < number_of_threads_; ++i)
            nonlocal_checkers_.push_back(std::make_unique<StgNonLocalCutoffChecker>(
                *mirror_, events_, net_, options, nonlocal_failure_reported_));
    }
    context_.reset(new FinderContext{
        net_, events_, conditions_, conditions_by_place_, batch_, item_starts_, item_sizes_,
        search_trees_, concurrency_relation_, *cutoff_table_, records_, flat_prefix_});
    StgAdequateOrder order(net_, options.order, options.dummy_cutoffs != 0,
                           options.keep_dummy_chains != 0);
    // Finder i is used by worker i alone during a phase, so filing candidates needs no lock
    // between finders. Finder 0 belongs to the calling thread, and finish() borrows its order.
    finders_.push_back(std::make_unique<PeFinder>(*context_, order));
    for (uint32_t i = 1; i < number_of_threads_; ++i)
        finders_.push_back(std::make_unique<PeFinder>(*context_, order));
}

PrefixUnfolder::~PrefixUnfolder()
{
    // Set before the new generation is published: a worker that sees the generation through its
    // acquire load also sees this flag, and leaves before it looks for items.
    terminating_.store(true);
    {
        // The lock closes the gap between a worker's last look at the claim word and its wait;
        // without it the notification could fall in between and the join below would hang.
        std::lock_guard<std::mutex> lock(pool_mutex_);
        claim_word_.store(uint64_t{++generation_} << 32, std::memory_order_release);
        work_cv_.notify_all();
    }
    for (uint32_t i = 1; i < number_of_threads_; ++i)
        if (threads_[i].joinable())
            threads_[i].join();
    if (concurrency_relation_ != nullptr)
        abandon_relation();
    // A run ended by an error in the non-local check leaves its batch unadded.
    for (UnfoldEvent* e : batch_)
        if (e->index == kNoIndex)
            end_stored_candidate(e);
    batch_.clear();
    // Filled here only if finish() was not reached, because finish() moves these events to events_
    // and clears the list. No event is in both lists, so none is ended twice.
    for (UnfoldEvent* e : cutoff_events_)
        end_stored_candidate(e);
    finders_.clear();
    // The records' memory goes with records_.
    for (UnfoldEvent* e : events_)
        e->~UnfoldEvent();
    for (UnfoldCondition* c : conditions_)
        c->~UnfoldCondition();
}

// Call it between phases only, as workers use the relation within them. The null pointer then
// switches the rest of the run over: add_batch skips the row phases, split_groups leaves groups
// whole and run() updates flat_prefix_.
void PrefixUnfolder::abandon_relation()
{
    print_verbose(2, "%s", kRelationAbandoned);
    delete concurrency_relation_;
    concurrency_relation_ = nullptr;
}

// Pool -----------------------------------------------------------------------

// Pieces of kTransitionsPerPiece transitions for the initial candidates.
uint32_t PrefixUnfolder::initial_pieces() const
{
    uint32_t transitions = static_cast<uint32_t>(net_.transitions.size());
    // Rounds up: 130 transitions give (130 + 63) / 64 = 3 pieces, and no transitions give 0.
    return (transitions + kTransitionsPerPiece - 1) / kTransitionsPerPiece;
}

// The default case stands for the non-local check. run_phase keeps the two PHASE_TAKE phases away
// from here; a new phase needs a case of its own or its time is booked as NONLOCAL_CHECK.
static PhaseTimes::Kind kind_of_phase(uint32_t phase)
{
    switch (phase) {
        case PHASE_EXTENSIONS:
            return PhaseTimes::EXTENSIONS;
        case PHASE_CONCURRENCY_ROWS:
            return PhaseTimes::CONCURRENCY_ROWS;
        case PHASE_BATCH_ROW_BITS:
            return PhaseTimes::BATCH_ROW_BITS;
        case PHASE_INITIAL_EXTENSIONS:
            return PhaseTimes::INITIAL_EXTENSIONS;
        default:
            return PhaseTimes::NONLOCAL_CHECK;
    }
}

// Items of one claim: a share of what is left, so that early claims are
// long (threads work on neighbouring items and take the counter rarely) and
// the last ones single items (threads that finish early take more).
static uint32_t claim_size(uint32_t left, uint32_t workers)
{
    // With 4 workers, 1000 items left give 62, cut to 32; 100 give 6; 10 give 0, raised to 1.
    // `left` must not be 0, as the upper bound would then lie below the lower one; take_items
    // returns before that.
    return std::clamp(left / (workers * kClaimShares), 1u, std::min(left, kMaxClaim));
}

static inline void spin_pause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Polls `ready` for about kSpinSeconds; true once it holds.
template <class Ready>
static bool spin_until(Ready ready)
{
    double start = 0;
    for (uint32_t round = 0;; ++round) {
        for (uint32_t k = 0; k < 64; ++k) {
            if (ready())
                return true;
            spin_pause();
        }
        // The clock is read once per 64 polls, and first after the opening 64, so a condition that
        // holds early costs no clock call.
        if (round == 0) {
            start = wall_seconds();
        } else if (wall_seconds() - start > kSpinSeconds) {
            return false;
        }
    }
}

// Only the controlling thread may call this, and not from inside a phase, since it overwrites the
// fields of the previous one. A count of 0 is fine: no item can be claimed and done_items_ already
// equals the count.
void PrefixUnfolder::run_phase(uint32_t phase, uint32_t count)
{
    double start = timing_ ? wall_seconds() : 0;
    phase_ = phase;
    phase_count_ = count;
    // Relaxed is enough: the release store of the claim word below publishes this reset together
    // with phase_ and phase_count_. That store must therefore come last.
    done_items_.store(0, std::memory_order_relaxed);
    const uint32_t generation = ++generation_;
    claim_word_.store(uint64_t{generation} << 32 | count, std::memory_order_release);
    // The calling thread takes part; a sleeping worker is woken only for
    // every kItemsPerWorker items, so that phases of a few items do not
    // wait for threads to be scheduled.
    const uint32_t wanted = std::min(number_of_threads_ - 1, count / kItemsPerWorker);
    // With 8 threads and 40 items, `wanted` is min(7, 2) = 2. With a single thread it is 0 and no
    // pool thread is ever started.
    if (wanted > 0 && !threads_started_) {
        // Started by the first phase that wants them: while a process has
        // one thread, its heap takes no locks, and many runs never need more.
        threads_started_ = true;
        // New threads need no notification: they start with generation 0 as seen, and the word
        // already holds a later one.
        for (uint32_t i = 1; i < number_of_threads_; ++i)
            threads_[i] = std::thread(&PrefixUnfolder::worker_loop, this, i);
    } else if (wanted > 0) {
        // The word was stored before this lock is taken. A worker that saw the old generation
        // under the lock is already waiting by now, so the notification reaches it; one that comes
        // later sees the new generation and does not sleep.
        std::lock_guard<std::mutex> lock(pool_mutex_);
        if (wanted >= sleepers_) {
            work_cv_.notify_all();
        } else {
            for (uint32_t i = 0; i < wanted; ++i)
                work_cv_.notify_one();
        }
    }
    take_items(0, generation);
    // The items other threads still run: spin a while, then sleep.
    bool done = spin_until([&] { return done_items_.load(std::memory_order_acquire) == count; });
    if (!done) {
        std::unique_lock<std::mutex> lock(pool_mutex_);
        // Set under the lock and followed by a fresh look at the counter. The worker that finishes
        // last raises the counter first and then reads this flag under the same lock, so either
        // the counter is seen here or the notification is sent.
        controller_waiting_ = true;
        while (done_items_.load(std::memory_order_acquire) != count)
            done_cv_.wait(lock);
        controller_waiting_ = false;
    }
    if (timing_ && phase != PHASE_TAKE_RECORDS && phase != PHASE_TAKE_ARCS) {
        PhaseTimes::Pool& p = times_.pool[kind_of_phase(phase)];
        ++p.runs;
        p.wall += wall_seconds() - start;
        double busiest = 0;
        // A slot with another generation belongs to a thread that got no item this time and holds
        // an older phase's figure. Threads of 3 ms and 5 ms add 8 ms to cpu but 5 ms to span, the
        // time of the busiest one.
        for (uint32_t i = 0; i < number_of_threads_; ++i) {
            if (phase_cpu_[i].generation != generation)
                continue;
            p.cpu += phase_cpu_[i].seconds;
            busiest = std::max(busiest, phase_cpu_[i].seconds);
        }
        p.span += busiest;
    }
}

// v counts down from the phase's count to 1. The batch phases use size - v, so with 5 events v = 5
// is event 0 and v = 1 is event 4; PHASE_EXTENSIONS uses v - 1 and starts from the last item.
void PrefixUnfolder::run_item(uint32_t worker, uint32_t phase, int32_t v)
{
    if (phase == PHASE_EXTENSIONS) {
        finders_[worker]->find_extensions(static_cast<uint32_t>(v - 1));
    } else if (phase == PHASE_NONLOCAL_CHECK) {
        nonlocal_checkers_[worker]->check_event(batch_[batch_.size() - v]);
    } else if (phase == PHASE_CONCURRENCY_ROWS) {
        concurrency_relation_->compute_row(batch_[batch_.size() - v]);
    } else if (phase == PHASE_INITIAL_EXTENSIONS) {
        // Pieces from the first to the last, as one thread takes them.
        uint32_t first = (initial_pieces() - static_cast<uint32_t>(v)) * kTransitionsPerPiece;
        // The last piece may be short: 130 transitions make 3 pieces, and v = 1 gives first = 128
        // and end = 130.
        uint32_t end =
            std::min(first + kTransitionsPerPiece, static_cast<uint32_t>(net_.transitions.size()));
        finders_[worker]->extensions_on_places(initial_on_place_, first, end);
    } else if (phase == PHASE_BATCH_ROW_BITS) {
        uint32_t pos = static_cast<uint32_t>(batch_.size() - v);
        concurrency_relation_->settle_batch_bits(pos, batch_[pos]);
    } else if (phase == PHASE_TAKE_RECORDS || phase == PHASE_TAKE_ARCS) {
        take_piece(*taken_, phase == PHASE_TAKE_ARCS ? 1 : 0,
                   phase_count_ - static_cast<uint32_t>(v));
    }
}

bool PrefixUnfolder::take_items(uint32_t worker, uint32_t generation)
{
    bool took = false;
    double cpu_start = 0;
    uint64_t word = claim_word_.load(std::memory_order_acquire);
    // A phase of a few items is left to the calling thread: another thread
    // would only move its data between cores.
    if (worker != 0 && static_cast<uint32_t>(word) < kItemsPerWorker)
        return false;
    for (;;) {
        const uint32_t left = static_cast<uint32_t>(word);
        // A worker that is late from an earlier phase stops here: once a new generation is
        // published, its old one no longer matches, and it goes back to wait_for_generation to
        // pick up the new one.
        if (static_cast<uint32_t>(word >> 32) != generation || left == 0)
            return took;
        const uint32_t claim = claim_size(left, number_of_threads_);
        // The claim is at most `left`, so the subtraction never borrows from the generation in the
        // upper half. Comparing the whole word also makes the exchange fail if a new phase was
        // published meanwhile; a failure reloads `word` for the next round.
        if (!claim_word_.compare_exchange_weak(word, word - claim, std::memory_order_acq_rel,
                                               std::memory_order_acquire))
            continue;
        // The phase cannot end before this claim is reported: its fields
        // hold.
        if (timing_ && !took)
            cpu_start = thread_cpu_seconds();
        took = true;
        // Copied before the claim is reported. Right after the fetch_add below the controlling
        // thread may end the phase and overwrite both fields, while `count` is still needed for
        // the comparison.
        const uint32_t phase = phase_, count = phase_count_;
        // Items v = left, left - 1, ...: in increasing batch order for the
        // phases that go from the first event to the last.
        for (uint32_t v = left; v > left - claim; --v)
            run_item(worker, phase, static_cast<int32_t>(v));
        if (timing_) {
            // Measured from the thread's first claim and rewritten after each one, so the last
            // write covers all its claims. It comes before the fetch_add, whose release makes it
            // visible to run_phase.
            phase_cpu_[worker].generation = generation;
            phase_cpu_[worker].seconds = thread_cpu_seconds() - cpu_start;
        }
        // fetch_add returns the old value, so exactly one claim brings the sum to `count`. Worker
        // 0 is the controlling thread itself and has nobody to wake.
        if (done_items_.fetch_add(claim, std::memory_order_acq_rel) + claim == count &&
            worker != 0) {
            std::lock_guard<std::mutex> lock(pool_mutex_);
            if (controller_waiting_)
                done_cv_.notify_one();
        }
        word = claim_word_.load(std::memory_order_acquire);
    }
}

// Returns the newest generation, which may be several after `seen`: a worker that sleeps through
// small phases just skips them.
uint32_t PrefixUnfolder::wait_for_generation(uint32_t seen, bool spin)
{
    uint32_t generation = seen;
    auto published = [&] {
        generation = static_cast<uint32_t>(claim_word_.load(std::memory_order_acquire) >> 32);
        return generation != seen;
    };
    if (spin && spin_until(published))
        return generation;
    std::unique_lock<std::mutex> lock(pool_mutex_);
    // Changed and read only under pool_mutex_, so run_phase can tell whether waking `wanted`
    // threads means waking them all.
    ++sleepers_;
    while (!published())
        work_cv_.wait(lock);
    --sleepers_;
    return generation;
}

void PrefixUnfolder::worker_loop(uint32_t worker)
{
    WorkerThreadScope scope;
    // The first phase published is generation 1, so 0 never matches a real phase.
    uint32_t seen = 0;
    bool spin = false;
    for (;;) {
        seen = wait_for_generation(seen, spin);
        if (terminating_.load(std::memory_order_acquire))
            return;
        // A thread that worked in the last phase spins for the next one: the
        // phases of a batch follow each other closely.
        spin = take_items(worker, seen);
    }
}

// Main loop ------------------------------------------------------------------

void PrefixUnfolder::run()
{
    double run_start = timing_ ? wall_seconds() : 0;
    std::vector<UnfoldCondition*> initial;
    for (uint32_t p = 0; p < net_.places.size(); ++p) {
        if (net_.places[p].tokens == 0)
            continue;
        UnfoldCondition* c = new_stored_condition(records_);
        // A condition's index is its position in conditions_. Here the initial conditions take the
        // lowest ones, before any event adds its postset.
        c->index = static_cast<uint32_t>(conditions_.size());
        c->place = p;
        conditions_.push_back(c);
        conditions_by_place_[p].push_back(c->index);
        initial.push_back(c);
    }
    if (initial.empty())
        report_warning("the initial marking is empty");
    {
        // The null member stands for the empty configuration, which reaches the initial state
        // without an event. finish() skips it when it looks for a correspondent.
        std::unique_lock<std::mutex> lock;
        cutoff_table_->find_group(nullptr, lock).push_back(nullptr);
    }
    if (concurrency_relation_ != nullptr)
        concurrency_relation_->init_initial_row(static_cast<uint32_t>(conditions_.size()));
    // The candidates on the initial marking, pieces of the transitions
    // shared out like a phase: the batch order does not depend on which
    // finder filed a candidate.
    initial_on_place_.assign(net_.places.size(), nullptr);
    for (UnfoldCondition* c : initial)
        initial_on_place_[c->place] = c;
    run_phase(PHASE_INITIAL_EXTENSIONS, initial_pieces());
    initial_on_place_ = {};
    next_batch();
    bool stopped = stop_requested();
    while (!stopped && !batch_.empty()) {
        if (!nonlocal_checkers_.empty()) {
            // An error leaves without finish(): the batch stays unnumbered and the cut-offs stay
            // in cutoff_events_, where the destructor ends them.
            if (!check_nonlocal_cutoffs())
                return;
            // The check turned the whole batch into cut-offs. Nothing is added, so there is
            // nothing to extend, and the next bucket is fetched directly.
            if (batch_.empty()) {
                next_batch();
                stopped = stop_requested();
                continue;
            }
        }
        process_batch();
        split_groups();
        // Without the relation the finders walk the prefix: one copy of its
        // structure serves all of them.
        if (concurrency_relation_ == nullptr)
            flat_prefix_.update(events_, conditions_);
        run_phase(PHASE_EXTENSIONS, static_cast<uint32_t>(item_starts_.size()));
        if (run_stopped())
            return;
        next_batch();
        stopped = stop_requested();
    }
    if (stopped) {
        // Dropped first so that add_batch below numbers events without computing rows that no
        // search will read.
        if (concurrency_relation_ != nullptr)
            abandon_relation();
        // Candidates already filed still enter the prefix, but without searching for extensions,
        // so the buckets run empty and the loop ends. The sort is needed because process_batch,
        // which otherwise does it, is bypassed.
        while (!batch_.empty()) {
            std::sort(batch_.begin(), batch_.end(), batch_event_less);
            add_batch();
            next_batch();
        }
    }
    double finish_start = timing_ ? wall_seconds() : 0;
    finish();
    // Sorted only after finish(), which numbers the cut-offs and their postsets; until then their
    // indices are not set.
    for (UnfoldEvent* e : events_) {
        std::sort(
            e->preset.begin(), e->preset.end(),
            [](const UnfoldCondition* a, const UnfoldCondition* b) { return a->index < b->index; });
        std::sort(
            e->postset.begin(), e->postset.end(),
            [](const UnfoldCondition* a, const UnfoldCondition* b) { return a->index < b->index; });
    }
    for (UnfoldCondition* c : conditions_)
        std::sort(c->consumers.begin(), c->consumers.end(),
                  [](const UnfoldEvent* a, const UnfoldEvent* b) { return a->index < b->index; });
    check_concurrent_conditions();
    if (timing_) {
        double end = wall_seconds();
        times_.finish_wall = end - finish_start;
        times_.run_wall = end - run_start;
    }
}

bool PrefixUnfolder::check_nonlocal_cutoffs()
{
    mirror_->update(events_, conditions_);
    for (auto& checker : nonlocal_checkers_)
        checker->prepare(current_size_);
    run_phase(PHASE_NONLOCAL_CHECK, static_cast<uint32_t>(batch_.size()));
    if (run_stopped())
        return false;
    // Compacts the batch in place: `kept` never passes the position being read, so no event is
    // overwritten before its turn. Cut-offs leave cutoff_table_ as well, so that finish() cannot
    // pick them from a group.
    size_t kept = 0;
    for (UnfoldEvent* e : batch_) {
        if (e->is_cutoff()) {
            cutoff_table_->remove(e);
            on_cutoff(e);
        } else {
            batch_[kept++] = e;
        }
    }
    batch_.resize(kept);
    return true;
}

void PrefixUnfolder::next_batch()
{
    batch_.clear();
    std::vector<UnfoldEvent*> bucket;
    for (;;) {
        // Buckets are taken in increasing size over all finders: with lowest buckets 4, 3 and 3,
        // size 3 is taken from the last two and the first waits. If that yields only cut-offs, the
        // loop goes on to the next size.
        uint32_t m = kNoIndex;
        std::vector<uint32_t> lowest(finders_.size());
        for (size_t i = 0; i < finders_.size(); ++i) {
            lowest[i] = finders_[i]->lowest_bucket();
            m = std::min(m, lowest[i]);
        }
        current_size_ = m;
        // No finder has a candidate left. The batch stays empty, which ends the main loop in
        // run().
        if (m == kNoIndex) {
            for (auto& f : finders_)
                f->reset_buckets();
            return;
        }
        for (size_t i = 0; i < finders_.size(); ++i) {
            if (lowest[i] != m)
                continue;
            finders_[i]->take_bucket(bucket);
            for (UnfoldEvent* e : bucket) {
                if (e->is_cutoff()) {
                    on_cutoff(e);
                } else {
                    batch_.push_back(e);
                }
            }
        }
        if (!batch_.empty())
            return;
    }
}

// Counted in both cases, since process_batch subtracts the count from the filed candidates. The
// event is then either ended at once or kept for finish() to add.
void PrefixUnfolder::on_cutoff(UnfoldEvent* e)
{
    ++cutoffs_found_;
    if (no_cutoffs_) {
        end_stored_candidate(e);
    } else {
        cutoff_events_.push_back(e);
    }
}

void PrefixUnfolder::process_batch()
{
    ++times_.batches;
    std::sort(batch_.begin(), batch_.end(), batch_event_less);
    group_starts_.clear();
    group_sizes_.clear();
    for (uint32_t i = 0; i < batch_.size(); ++i) {
        // The sort has put events with the same latest producer next to each other. Producers
        // none, none, 4, 7, 7, 7 give starts 0, 2, 3 and sizes 2, 1, 3.
        if (i == 0 || batch_[i]->latest_producer != batch_[i - 1]->latest_producer) {
            group_starts_.push_back(i);
            group_sizes_.push_back(0);
        }
        ++group_sizes_.back();
    }
    group_count_ = static_cast<uint32_t>(group_starts_.size());
    uint64_t filed = 0;
    for (auto& f : finders_)
        filed += f->candidates_filed;
    // Filed candidates that are neither in the prefix nor cut-offs. The current batch still counts
    // as pending, as add_batch comes later.
    pending_ = static_cast<uint32_t>(filed - events_.size() - cutoffs_found_);
    running_statistics();
    // Tested before the batch is added, while the relation can still be dropped without rows
    // having been written past its limit.
    if (concurrency_relation_ != nullptr &&
        concurrency_relation_->row_limit() < batch_.size() + events_.size())
        abandon_relation();
    add_batch();
}

void PrefixUnfolder::split_groups()
{
    item_starts_.clear();
    item_sizes_.clear();
    for (uint32_t g = 0; g < group_count_; ++g) {
        uint32_t start = group_starts_[g], left = group_sizes_[g];
        // With the relation a group of 40 events becomes items of 16, 16 and 8; without it the
        // group stays one item.
        uint32_t piece = concurrency_relation_ != nullptr ? kEventsPerPiece : left;
        while (left > 0) {
            uint32_t n = std::min(piece, left);
            item_starts_.push_back(start);
            item_sizes_.push_back(n);
            start += n;
            left -= n;
        }
    }
}

void PrefixUnfolder::add_batch()
{
    // Taken before the loop: it is the index of the first condition the batch adds, which
    // begin_batch needs.
    uint32_t first_condition = static_cast<uint32_t>(conditions_.size());
    for (UnfoldEvent* e : batch_)
        add_event(e);
    if (concurrency_relation_ != nullptr) {
        uint32_t n = static_cast<uint32_t>(batch_.size());
        concurrency_relation_->begin_batch(first_condition, n);
        // Both phases find an event by its batch position, so batch_ must keep its order until the
        // merge below is done. The second phase starts only when the first has finished for all
        // rows.
        run_phase(PHASE_CONCURRENCY_ROWS, n);
        run_phase(PHASE_BATCH_ROW_BITS, n);
        // A copy per row: cheaper here than waking the workers again.
        for (uint32_t i = 0; i < n; ++i)
            concurrency_relation_->merge_batch_bits(i, batch_[i]);
    }
}

// The one place where events get their index, equal to the position in events_. It runs on the
// controlling thread, and the order of calls fixes the numbering of events and of their postset
// conditions.
void PrefixUnfolder::add_event(UnfoldEvent* e)
{
    e->index = static_cast<uint32_t>(events_.size());
    events_.push_back(e);
    for (UnfoldCondition* c : e->preset)
        c->consumers.push_back(e);
    for (UnfoldCondition* c : e->postset) {
        c->index = static_cast<uint32_t>(conditions_.size());
        conditions_.push_back(c);
        conditions_by_place_[c->place].push_back(c->index);
    }
}

void PrefixUnfolder::running_statistics()
{
    if (!progress_callback_)
        return;
    uint32_t decisive = 0;
    for (auto& f : finders_)
        decisive += f->order.decisive_comparisons;
    progress_callback_(format_message(
        "|B|=%u |E|=%u |C|=%u |Q|=%u |[e]|=%u |SP|/|Si|=%u/%u",
        static_cast<unsigned>(conditions_.size()), static_cast<unsigned>(events_.size() + decisive),
        decisive, pending_, current_size_, group_count_, static_cast<unsigned>(batch_.size())));
}

void PrefixUnfolder::finish()
{
    // Correspondents that are cut-offs themselves: follow the chain.
    for (UnfoldEvent* e : cutoff_events_) {
        if (e->cutoff != CUTOFF_SINGLE)
            continue;
        const UnfoldEvent* x = e;
        // If e points to a, and a is a cut-off pointing to b, which is none, the walk stops at a
        // and e gets b. If a is a cut-off of another kind, e takes over a's mark and
        // correspondents instead.
        while (x->cutoff == CUTOFF_SINGLE && x->correspondent->is_cutoff())
            x = x->correspondent;
        if (x->cutoff == CUTOFF_SINGLE) {
            e->set_cutoff_event(x->correspondent);
        } else if (x != e) {
            e->cutoff = x->cutoff;
            e->correspondent = x->correspondent;
            e->correspondents = x->correspondents;
        }
    }
    // Which member a cut-off met first depends on the threads' timing: take
    // the member of its state with the least index that the order puts
    // below it, so the prefix is the same for every run.
    ConfigurationScratch scratch(net_);
    Configuration lc;
    StgAdequateOrder& order = finders_[0]->order;
    for (UnfoldEvent* e : cutoff_events_) {
        if (e->cutoff != CUTOFF_SINGLE)
            continue;
        const CutoffTable::Group* g = cutoff_table_->group_of(e);
        if (g == nullptr)
            continue;
        scratch.local_configuration(e, lc);
        UnfoldEvent* best = nullptr;
        for (UnfoldEvent* m : *g) {
            // Cut-offs have no index yet, as add_event runs for them only below, so this test
            // keeps them from becoming correspondents.
            if (m == nullptr || m->index == kNoIndex)
                continue;
            // Tested before the order, which spares a comparison that could not improve on the
            // least index found so far.
            if (best != nullptr && m->index > best->index)
                continue;
            if (order.compare(e, lc, m) > 0)
                best = m;
        }
        if (best != nullptr)
            e->correspondent = best;
    }
    // Must follow the choice of correspondents, which relies on cut-offs being unnumbered. Sorting
    // first makes their indices the same for every run, after those of all other events.
    std::sort(cutoff_events_.begin(), cutoff_events_.end(), batch_event_less);
    for (UnfoldEvent* e : cutoff_events_)
        add_event(e);
    cutoff_events_.clear();
}

bool PrefixUnfolder::hides_states_after_dummies() const
{
    const StgAdequateOrder& order = finders_[0]->order;
    for (const UnfoldEvent* e : events_) {
        if (e->cutoff == CUTOFF_INITIAL || e->cutoff == CUTOFF_NONE)
            continue;
        // For a cut-off with another kind of mark there is no single correspondent to ask about,
        // so any dummy transition in the net counts as hiding states.
        if (e->cutoff != CUTOFF_SINGLE) {
            for (const UnfoldNet::TransitionInfo& t : net_.transitions)
                if (t.dummy)
                    return true;
            continue;
        }
        if (!order.keeps_states_visible(e, e->correspondent))
            return true;
    }
    return false;
}

// An empty prefix gets the warning too, since the loop then finds no event that would return
// early.
void PrefixUnfolder::warn_no_non_cutoff_events()
{
    for (const UnfoldEvent* e : events_)
        if (!e->is_cutoff())
            return;
    report_warning("the prefix contains no non-cut-off events");
}
