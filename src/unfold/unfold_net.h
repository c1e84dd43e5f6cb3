#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The net as the unfolder reads it: flat per-node tables, indices as in the
// STG it was taken from (places and transitions by position).
struct UnfoldNet {
    struct PlaceInfo {
        std::string name;
        uint32_t tokens = 0;
        std::vector<uint32_t> preset;   // transitions, ascending
        std::vector<uint32_t> postset;  // transitions, ascending
    };
    struct TransitionInfo {
        std::string name;
        std::vector<uint32_t> preset;   // places, ascending
        std::vector<uint32_t> postset;  // places, ascending
        uint32_t signal = 0;            // signal index; meaningful unless dummy
        bool dummy = false;
    };
    std::vector<PlaceInfo> places;
    std::vector<TransitionInfo> transitions;
    uint32_t signal_count = 0;  // non-dummy signals (code width)

    uint32_t add_place(const std::string& name, uint32_t tokens);
    // Adds a transition; `signal` is ignored for a dummy.
    uint32_t add_transition(const std::string& name, uint32_t signal, bool dummy);
    void connect_place_to_transition(uint32_t p, uint32_t t);
    void connect_transition_to_place(uint32_t t, uint32_t p);
    // Sorts every arc list by index and drops repeats.
    void sort_arcs();
};

class StgNet;
// The tables of an STG: places and transitions by index, the code over its
// non-dummy signals.
UnfoldNet unfold_net_from_stg(const StgNet& stg);
