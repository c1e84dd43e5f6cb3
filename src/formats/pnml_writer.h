#pragma once
// STG prefixes in the PNML-based format: a "branching_process:STG" document
// whose original_net is the unfolded STG (signals with their initial values,
// places with their marking, transitions with their signal and sign, every
// arc), followed by the conditions, events, cut-offs and arcs of the prefix.
#include <string>
#include <string_view>

#include "model/prefix.h"

// The document as one text.
std::string pnml_prefix_text(const StgPrefix& prefix);

// `text` with &, <, >, " and ' written as XML character entities.
std::string xml_escaped(std::string_view text);
