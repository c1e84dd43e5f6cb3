/*
 * Keeps one gate and its clause group per variable; deleting a group scans the whole map, because
 * entries are ordered by variable, and leaves the marked variables alone.
 */
#include "boolean/gate_definition_log.h"

void GateDefinitionLog::record_definition(uint32_t variable, int32_t group, const Gate& gate)
{
    if (gate.op() == GATE_FALSE || gate.op() == GATE_LITERAL)
        return;
    if (definitions_.count(variable))
        return;
    definitions_.emplace(variable, Definition{gate, group});
}

void GateDefinitionLog::erase_group(int32_t group)
{
    for (auto it = definitions_.begin(); it != definitions_.end();) {
        // Erasing invalidates the iterator, so the loop continues from the returned successor.
        if (it->second.group == group)
            it = definitions_.erase(it);
        else
            ++it;
    }
}

void GateDefinitionLog::clear()
{
    definitions_.clear();
    variables_.clear();
}
