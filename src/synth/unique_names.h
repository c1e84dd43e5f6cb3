#pragma once
// Wire names of the Verilog writers and their port lists.
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

struct Signal;

struct UniqueNameSet {
    explicit UniqueNameSet(uint32_t first_counter) : counter(first_counter) {}

    void insert(const std::string& name) { names.insert(name); }

    std::unordered_set<std::string> names;
    // Shared by every call on the set, never reset.
    uint32_t counter;
};

// The base when it is free, else the base followed by the counter's next
// value that gives a free name; the name is added to the set.
std::string unique_name(UniqueNameSet& set, const std::string& base);

// The names as Verilog identifiers separated by ", " (empty for no
// signals).
std::string join_signal_names(const std::vector<Signal*>& signals);
