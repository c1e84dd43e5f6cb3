#pragma once

// What the equations implement.
enum class SynthesisType {
    kComplexGate,
    kComplexGateRegions,  // complex gates, with the region covers kept
    kGeneralisedC,
    kStandardC,
};
