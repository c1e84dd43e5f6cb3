#pragma once
// Reading STGs from .g text.
#include <istream>
#include <memory>
#include <string>
#include <string_view>

#include "model/stg_net.h"

// Opens and parses a .g file. Null after a reported error.
std::unique_ptr<StgNet> read_g_file(const std::string& file_name);

// Parses .g text; signals, places, transitions and arcs come out sorted.
// Null after a reported error.
std::unique_ptr<StgNet> parse_g(std::istream& input, const std::string& file_name);

struct TransitionLabel {
    std::string signal_name;
    TransitionSign sign = SIGN_TOGGLE;
    unsigned instance = 0;
};

// Splits a node name such as "req-/13" into its signal, sign and instance.
TransitionLabel parse_transition_label(const std::string& name);

// The sign of a node name whose signal name ends at `signal_end`: the last
// '+' or '-' before any '/', else a toggle.
TransitionSign transition_sign(std::string_view name, size_t signal_end);
