#pragma once
// The candidate insertions of a resolution task: the records, owned here
// alone, and the list its search numbers. That list is all the records, or
// the useful ones while a task searches among those alone.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "resolve/signal_insertion.h"

class CandidateCache {
public:
    enum class View : uint8_t {
        kAll,
        kUseful,
    };

    // Whether records were given since the last clear.
    bool computed() const { return computed_; }
    // Every record, in the order kept.
    const std::vector<SignalInsertion*>& all() const { return all_; }
    // The search's list in the current view.
    const std::vector<SignalInsertion*>& listed() const
    {
        return view_ == View::kUseful ? useful_ : all_;
    }
    View view() const { return view_; }
    void show(View view) { view_ = view; }

    // The useful candidates a task chose, a subset of all() in its order;
    // empty after every change of the records.
    const std::vector<SignalInsertion*>& useful() const { return useful_; }
    void set_useful(std::vector<SignalInsertion*> useful) { useful_ = std::move(useful); }

    // Each of the following lists all records and shows them.
    // The records in the order given.
    void assign(std::vector<std::unique_ptr<SignalInsertion>> records);
    // Copies of more added, the whole sorted by SignalInsertion::less; of
    // equal records one stays.
    void merge(const std::vector<SignalInsertion>& more);
    // Without the INSERT_GENERAL records at the end.
    void drop_trailing_general();
    // No records; not computed.
    void clear();

private:
    void list_all();

    bool computed_ = false;
    View view_ = View::kAll;
    std::vector<std::unique_ptr<SignalInsertion>> records_;
    std::vector<SignalInsertion*> all_;
    std::vector<SignalInsertion*> useful_;
};
