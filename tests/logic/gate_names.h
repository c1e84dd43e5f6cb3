#pragma once
// Library gates by the names the tests write, and back.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "logic/gate_library.h"
#include "logic/gate_matching.h"

// The gate of that name; a name not in the library fails the test.
inline GateId gate_id(const GateLibrary& library, const std::string& name)
{
    const std::optional<GateId> gate = library.find(name);
    EXPECT_TRUE(gate) << name;
    return gate.value_or(0);
}

inline std::vector<GateId> gate_ids(const GateLibrary& library,
                                    const std::vector<std::string>& names)
{
    std::vector<GateId> gates;
    for (const std::string& name : names)
        gates.push_back(gate_id(library, name));
    return gates;
}

inline std::vector<std::string> gate_names(const GateLibrary& library,
                                           const std::vector<GateId>& gates)
{
    std::vector<std::string> names;
    for (const GateId gate : gates)
        names.push_back(library.name(gate));
    return names;
}

// The gate's name, "none" without one.
inline std::string gate_name(const GateLibrary& library, std::optional<GateId> gate)
{
    return gate ? library.name(*gate) : "none";
}

// The matched gate's name, empty without a match.
inline std::string match_name(const GateLibrary& library, const GateMatch& match)
{
    return match.gate ? library.name(*match.gate) : std::string();
}
