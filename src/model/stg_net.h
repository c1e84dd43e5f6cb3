#pragma once
// Signal Transition Graphs: signals, signal transitions and the STG with its
// signal table sorted by kind (inputs, outputs, internal signals, dummies).
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/petri_net.h"

enum SignalKind : uint8_t {
    SIGNAL_INPUT = 0,
    SIGNAL_OUTPUT = 1,
    SIGNAL_INTERNAL = 2,
    SIGNAL_DUMMY = 3,
};

enum SignalValue : uint8_t {
    VALUE_0 = 0,
    VALUE_1 = 1,
    VALUE_UNKNOWN = 2,  // written "?"
};

enum TransitionSign : uint32_t {
    SIGN_PLUS = 0,    // "+", rising
    SIGN_MINUS = 1,   // "-", falling
    SIGN_TOGGLE = 2,  // "~"
};

// Legacy two-character name prefixes, indexed by SignalKind.
inline constexpr const char* kSignalKindPrefixes[4] = {"i.", "O.", "I.", "d."};

struct Signal {
    uint32_t index = kNoIndex;
    std::string name;
    SignalKind kind = SIGNAL_INPUT;
    SignalValue initial_value = VALUE_UNKNOWN;

    Signal() = default;
    Signal(std::string signal_name, SignalKind signal_kind)
        : name(std::move(signal_name)), kind(signal_kind)
    {
    }
};

struct StgTransition;
using StgPlace = BasicPlace<StgTransition>;

struct StgTransition {
    uint32_t index = kNoIndex;
    std::string name;  // an instance suffix "/n" stays part of the name
    NodeArray<StgPlace> preset;
    Signal* signal = nullptr;  // non-owning; never null once the net is loaded
    TransitionSign sign = SIGN_TOGGLE;
    NodeArray<StgPlace> postset;
};

// a before b: smaller kind, then shorter name, then byte-wise smaller name.
bool signal_less(const Signal* a, const Signal* b);

class StgNet : public BasicNet<StgTransition> {
public:
    std::vector<Signal*> signals;  // owned, sorted with signal_less
    uint32_t outputs_begin = 0;    // end of the inputs
    uint32_t internals_begin = 0;  // end of the outputs
    uint32_t dummies_begin = 0;    // end of the internal signals

    StgNet() = default;
    StgNet(StgNet&& other) noexcept { swap(other); }
    StgNet& operator=(StgNet&& other) noexcept
    {
        if (this != &other)
            move_from(other);
        return *this;
    }
    ~StgNet();

    void swap(StgNet& other);
    // Takes over everything of `other`, which is left empty.
    void move_from(StgNet& other);
    // Deep copy by index; the previous content is released. No pointer of
    // the copy points into `other`.
    void copy_from(const StgNet& other);
    // Sorts the signals, renumbers them and sets the three kind boundaries.
    void sort_signals();

protected:
    void clear_net();
};

inline void connect_stg_transition_to_place(StgTransition* transition, StgPlace* place)
{
    transition->postset.append(place);
    place->preset.append(transition);
}

void sort_stg_transition_arcs(StgNet& net);

inline bool signal_is_dummy(const Signal* signal)
{
    return signal->kind == SIGNAL_DUMMY;
}
inline bool transition_is_dummy(const StgTransition* t)
{
    return signal_is_dummy(t->signal);
}

// The name begins with a legacy kind prefix: "O.", "I.", "i." or "d.".
bool has_signal_prefix(std::string_view name);
