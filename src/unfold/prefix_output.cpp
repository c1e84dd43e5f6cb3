#include "unfold/prefix_unfolder.h"

#include <algorithm>

// Records per item of the phases that build the model's records.
static constexpr uint32_t kRecordsPerPiece = 1024;
// Pieces per thread below which one thread builds them all.
static constexpr uint32_t kPiecesPerThread = 2;

StgPrefix PrefixUnfolder::run_all()
{
    run();
    warn_no_non_cutoff_events();
    return take_prefix();
}

static uint32_t pieces_of(size_t records)
{
    return static_cast<uint32_t>((records + kRecordsPerPiece - 1) / kRecordsPerPiece);
}

// The cut-off mark of e on its model record x.
static void set_cutoff_of(const StgPrefix& out, const UnfoldEvent* e, StgEvent* x)
{
    if (e->cutoff == CUTOFF_INITIAL)
        set_cutoff_initial(x->cutoff);
    if (e->cutoff == CUTOFF_SINGLE)
        set_cutoff_raw(x->cutoff, out.events[e->correspondent->index]);
    if (e->cutoff == CUTOFF_SEVERAL) {
        std::vector<StgEvent*> list;
        for (const UnfoldEvent* f : e->correspondents)
            list.push_back(out.events[f->index]);
        set_cutoff_correspondents(x->cutoff, list);
    }
}

// The model's record of c or e, without arcs; room for them reserved.
static StgCondition* condition_record(const StgPrefix& out, const UnfoldCondition* c)
{
    StgCondition* x = new StgCondition;
    x->index = c->index;
    x->place = out.places[c->place];
    x->consumers.reserve(static_cast<uint32_t>(c->consumers.size()));
    return x;
}

static StgEvent* event_record(const StgPrefix& out, const UnfoldEvent* e)
{
    StgEvent* x = new StgEvent;
    x->index = e->index;
    x->transition = out.transitions[e->transition];
    x->sign = static_cast<TransitionSign>(e->sign);
    x->preset.reserve(static_cast<uint32_t>(e->preset.size()));
    x->postset.reserve(static_cast<uint32_t>(e->postset.size()));
    return x;
}

// Piece `piece` of the records on several threads: the conditions' pieces
// first, then the events'. The records are made in the first pass, their
// arcs and marks in the second: each piece writes only its own records (a
// condition's consumers are added from the condition's side, in event
// order, as the unfolder's lists are sorted by event index).
void PrefixUnfolder::take_piece(StgPrefix& out, uint32_t pass, uint32_t piece)
{
    const uint32_t condition_pieces = pieces_of(conditions_.size());
    const bool conditions = piece < condition_pieces;
    const size_t first = size_t{conditions ? piece : piece - condition_pieces} * kRecordsPerPiece;
    const size_t end =
        std::min(first + kRecordsPerPiece, conditions ? conditions_.size() : events_.size());
    for (size_t i = first; i < end; ++i) {
        if (conditions) {
            const UnfoldCondition* c = conditions_[i];
            if (pass == 0) {
                out.conditions[i] = condition_record(out, c);
            } else {
                StgCondition* x = out.conditions[i];
                for (const UnfoldEvent* e : c->consumers)
                    x->consumers.append(out.events[e->index]);
                if (c->producer != nullptr)
                    x->producer = out.events[c->producer->index];
            }
            continue;
        }
        const UnfoldEvent* e = events_[i];
        if (pass == 0) {
            out.events[i] = event_record(out, e);
            continue;
        }
        StgEvent* x = out.events[i];
        for (const UnfoldCondition* c : e->preset)
            x->preset.append(out.conditions[c->index]);
        for (const UnfoldCondition* c : e->postset)
            x->postset.append(out.conditions[c->index]);
        set_cutoff_of(out, e, x);
    }
}

StgPrefix PrefixUnfolder::take_prefix()
{
    StgPrefix out;
    out.StgNet::move_from(prefix_);
    const uint32_t pieces = pieces_of(conditions_.size()) + pieces_of(events_.size());
    // On the worker threads, when the run started them: each builds its
    // records in its own heap.
    if (threads_started_ && pieces >= kPiecesPerThread * number_of_threads_) {
        out.conditions.assign(conditions_.size(), nullptr);
        out.events.assign(events_.size(), nullptr);
        taken_ = &out;
        run_phase(PHASE_TAKE_RECORDS, pieces);
        run_phase(PHASE_TAKE_ARCS, pieces);
        taken_ = nullptr;
        return out;
    }
    // One thread: each event's arcs made with both ends in one pass.
    out.conditions.reserve(conditions_.size());
    out.events.reserve(events_.size());
    for (const UnfoldCondition* c : conditions_)
        out.conditions.push_back(condition_record(out, c));
    for (const UnfoldEvent* e : events_)
        out.events.push_back(event_record(out, e));
    for (const UnfoldEvent* e : events_) {
        StgEvent* x = out.events[e->index];
        for (const UnfoldCondition* c : e->preset)
            connect_condition_to_event(out.conditions[c->index], x);
        for (const UnfoldCondition* c : e->postset)
            connect_event_to_condition(x, out.conditions[c->index]);
        set_cutoff_of(out, e, x);
    }
    return out;
}
