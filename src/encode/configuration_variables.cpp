/*
 * Keeps the literal slots of one configuration and hands out event variables on demand. An init
 * method must bind the formula and size the tables before a slot is used. Writes made after
 * start_slot_journal are logged and can be taken back by undo_slot_writes.
 */
#include "encode/configuration_variables.h"

#include <initializer_list>

#include "boolean/sat_formula.h"
#include "model/merged_process.h"
#include "model/prefix.h"

void ConfigurationVariables::init_node_tables(uint32_t events, uint32_t conditions, uint32_t places,
                                              uint32_t transitions)
{
    slot_tables.clear();
    // Old journal entries index the tables just dropped and must not be replayed on the new ones.
    journal_on = false;
    slot_journal.clear();
    // The order follows SlotTable: two tables each for events and conditions, then places and
    // transitions.
    for (uint32_t size : {events, events, conditions, conditions, places, transitions})
        slot_tables.emplace_back(size, UNALLOCATED_LITERAL_SLOT);
}

void ConfigurationVariables::init_for_stg(const StgPrefix& prefix, SatFormula& target,
                                          bool no_branch_flag)
{
    formula = &target;
    no_branch = no_branch_flag;
    init_node_tables(static_cast<uint32_t>(prefix.events.size()),
                     static_cast<uint32_t>(prefix.conditions.size()),
                     static_cast<uint32_t>(prefix.places.size()),
                     static_cast<uint32_t>(prefix.transitions.size()));
    for (int table = 0; table < 3; ++table)
        slot_tables.emplace_back(prefix.dummies_begin, UNALLOCATED_LITERAL_SLOT);
}

void ConfigurationVariables::init_for_stg_merged(const StgMergedProcess& process,
                                                 SatFormula& target)
{
    formula = &target;
    no_branch = false;
    init_node_tables(static_cast<uint32_t>(process.events.size()),
                     static_cast<uint32_t>(process.conditions.size()),
                     static_cast<uint32_t>(process.places.size()),
                     static_cast<uint32_t>(process.transitions.size()));
}

Literal ConfigurationVariables::slot_variable_literal(uint32_t event_index)
{
    LiteralSlot& slot = slot_tables[SLOT_EVENT][event_index];
    if (slot.literal == LIT_UNSET) {
        // Logged before the assignment, so the entry holds the unset slot. After an undo the event
        // counts as unallocated, and the next request makes another variable.
        note_slot_write(SLOT_EVENT, event_index);
        uint32_t variable = formula->new_frozen_variable(no_branch);
        slot.literal = make_literal(variable);
    }
    return slot.literal;
}

void ConfigurationVariables::start_slot_journal()
{
    journal_on = true;
    slot_journal.clear();
}

void ConfigurationVariables::undo_slot_writes()
{
    // For a slot written twice, unset to 5 to 7, going backwards restores 5 and then unset; going
    // forwards would end at 5.
    for (auto write = slot_journal.rbegin(); write != slot_journal.rend(); ++write)
        slot_tables[write->table][write->index] = write->before;
    slot_journal.clear();
}
