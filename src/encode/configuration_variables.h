#pragma once
// The literal slots of one configuration encoded in a formula: per node of
// the model and per property, filled on demand.
#include <cstdint>
#include <vector>

#include "boolean/literal.h"
#include "boolean/literal_slot.h"
#include "boolean/literal_vector.h"

class SatFormula;
class StgPrefix;
class StgMergedProcess;

// The slot tables of a block, indexed by node index.
enum SlotTable : uint32_t {
    SLOT_EVENT = 0,               // e is in C (a variable)
    SLOT_EVENT_ENABLED = 1,       // e is enabled in the final state of C
    SLOT_CONDITION_PRODUCED = 2,  // c has been produced by C
    SLOT_CONDITION_IN_CUT = 3,    // c is in the final cut of C
    SLOT_PLACE_MARKED = 4,        // p is marked in the final state of C
    SLOT_TRANSITION = 5,          // transition literals of the property encoders
    SLOT_SIGNAL_VALUE = 6,        // s is 1 in the final state of C
    SLOT_SIGNAL_EXCITED = 7,      // some event of s is enabled in the final state
    SLOT_SIGNAL_NEXT_STATE = 8,   // the next-state value of s in the final state
};

inline constexpr LiteralSlot UNALLOCATED_LITERAL_SLOT{LIT_UNSET, POLARITY_BOTH};

// A slot as it was before a write.
struct SlotWrite {
    uint32_t table;
    uint32_t index;
    LiteralSlot before;
};

struct ConfigurationVariables {
    SatFormula* formula = nullptr;
    // Passed to the solver for every event variable the block makes.
    bool no_branch = false;
    std::vector<std::vector<LiteralSlot>> slot_tables;
    // While journal_on, every writer of a slot logs it first, so that
    // undo_slot_writes gives back the tables as they were at
    // start_slot_journal at the cost of the writes since, not of the tables.
    bool journal_on = false;
    std::vector<SlotWrite> slot_journal;

    void start_slot_journal();
    // Undoes the logged writes, newest first; the journal stays on.
    void undo_slot_writes();
    void note_slot_write(SlotTable table, uint32_t index)
    {
        if (journal_on)
            slot_journal.push_back({table, index, slot_tables[table][index]});
    }

    // Binds the formula and builds the nine tables of an STG prefix (signal
    // tables for the non-dummy signals), every slot unallocated.
    void init_for_stg(const StgPrefix& prefix, SatFormula& formula, bool no_branch);
    // Binds the formula and builds tables 0 to 5 of an STG merged process;
    // no_branch off.
    void init_for_stg_merged(const StgMergedProcess& process, SatFormula& formula);
    // Drops any old tables and builds tables 0 to 5 for the given node counts.
    void init_node_tables(uint32_t events, uint32_t conditions, uint32_t places,
                          uint32_t transitions);

    // The event's variable literal, made (and frozen) on first use.
    Literal slot_variable_literal(uint32_t event_index);
    template <class EventT>
    Literal slot_variable_literal(const EventT* event)
    {
        return slot_variable_literal(event->index);
    }

    // Appends the variable literal of each event of [first, last) to out.
    template <class Iterator>
    LiteralVector& append_event_literals(Iterator first, Iterator last, LiteralVector& out)
    {
        for (; first != last; ++first)
            out.push_back(slot_variable_literal((*first)->index));
        return out;
    }
};
