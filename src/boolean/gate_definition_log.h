#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <utility>

#include "boolean/gate.h"

// Optional bookkeeping of a formula: the gate behind each defined variable
// (with its clause group) and the variables that occur in added clauses.
class GateDefinitionLog {
public:
    struct Definition {
        Gate gate;
        int32_t group;
    };

    void mark_variable(uint32_t variable) { variables_.insert(variable); }
    void mark_literal(Literal l) { variables_.insert(l.variable()); }
    // Keeps the first definition of a variable; constant and literal gates
    // are not recorded.
    void record_definition(uint32_t variable, int32_t group, const Gate& gate);
    // Forgets every definition made in the group.
    void erase_group(int32_t group);
    void clear();

    const std::map<uint32_t, Definition>& definitions() const { return definitions_; }
    const std::set<uint32_t>& variables() const { return variables_; }

private:
    std::map<uint32_t, Definition> definitions_;
    std::set<uint32_t> variables_;
};
