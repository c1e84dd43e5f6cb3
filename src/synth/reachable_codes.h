#pragma once
// The reachable states of an STG (marking and code together) as one BDD,
// found by a symbolic search of the token game once per task, and the codes
// of a set of those states over a support, every code once, in a fixed
// order. The synthesis collectors take their ON and OFF codes from it
// instead of one solve per code; where it cannot be made (a net with
// dummies or toggles, a place of more than one token, a signal of unknown
// initial value, or more BDD nodes than the bound) it says so, and the
// solver enumeration stays.
#include <cstdint>
#include <vector>

#include "boolean/bdd_handle.h"
#include "boolean/cube_list.h"
#include "model/prefix.h"
#include "model/stg_net.h"

// The order of the codes given to the minimiser, whose result may depend
// on it.
enum class CodeOrder { kAscending, kDescending };

class ReachableCodes {
public:
    // The search stops, and the set is not made, past this many nodes.
    static constexpr unsigned kNodeBound = 1000000;

    explicit ReachableCodes(const StgPrefix& prefix, unsigned node_bound = kNodeBound);

    bool made() const { return made_; }
    // Every reachable state.
    const kxbdd::BddHandle& states() const { return states_; }
    // The reachable states of the signal's part of the net alone, over the
    // part's variables: every state is one of these joined with one of each
    // other part's (none of which is empty), so a set of them that only
    // asks the part's variables has the same codes over a support within
    // the part as its states of the whole net, at the cost of the part.
    const kxbdd::BddHandle& part_states(const Signal* signal) const;
    // Every signal of the support lies in the signal's part.
    bool within_part(const std::vector<Signal*>& support, const Signal* signal) const;
    // The states in which the signal has the value 1; its variable.
    kxbdd::BddHandle value(const Signal* signal) const;
    unsigned variable(const Signal* signal) const { return signal_variable_[signal->index]; }
    // The codes of the states of `set` over the signals of the signal's part
    // of the net (the marking and the other parts' signals quantified). The
    // parts share no signal and run independently: where `set` is the
    // reachable states less some of the signal's part, two states differ
    // on another part only if two alike on it are there as well.
    kxbdd::BddHandle part_codes(const kxbdd::BddHandle& set, const Signal* signal) const;
    // The states in which a transition of the signal of that sign (SIGN_PLUS
    // or SIGN_MINUS) is enabled.
    kxbdd::BddHandle enabled(const Signal* signal, TransitionSign sign) const;
    // The codes of the states of `set` over the support (signal indices
    // ascending), position j the value of support[j], in that order of
    // codes read as numbers with position 0 the most significant; false
    // (and nothing appended) when the support has more than 64 signals.
    bool append_codes(const kxbdd::BddHandle& set, const std::vector<Signal*>& support,
                      CodeOrder order, CubeList& codes) const;
    // The same for the states of both sets, without making their
    // conjunction first.
    bool append_codes(const kxbdd::BddHandle& set, const kxbdd::BddHandle& also,
                      const std::vector<Signal*>& support, CodeOrder order, CubeList& codes) const;

private:
    bool search(const StgPrefix& prefix, unsigned node_bound);
    void order_variables(const std::vector<const StgTransition*>& occurring,
                         const std::vector<std::vector<const StgPlace*>>& presets,
                         const std::vector<std::vector<const StgPlace*>>& postsets, unsigned count);
    std::vector<unsigned> separate_parts(const std::vector<const StgTransition*>& occurring,
                                         const std::vector<std::vector<const StgPlace*>>& presets,
                                         const std::vector<std::vector<const StgPlace*>>& postsets,
                                         unsigned count);
    std::vector<unsigned> linked_pieces(const std::vector<const StgTransition*>& occurring,
                                        const std::vector<std::vector<const StgPlace*>>& presets,
                                        const std::vector<std::vector<const StgPlace*>>& postsets,
                                        unsigned count, unsigned& pieces) const;
    kxbdd::BddHandle place(const StgPlace* p) const;

    bool made_ = false;
    // Manager variable per signal index and per place index.
    std::vector<unsigned> signal_variable_;
    std::vector<unsigned> place_variable_;
    // The part of the net of each variable (separate_parts).
    std::vector<unsigned> part_;
    // By part, its reachable states.
    std::vector<kxbdd::BddHandle> part_states_;
    // Per transition: whether the prefix has an event of it, and its
    // enabling (the preset marked; false for one that never occurs).
    std::vector<bool> occurs_;
    std::vector<kxbdd::BddHandle> enabling_;
    const StgNet* net_ = nullptr;
    kxbdd::BddHandle states_;
};

// Whether the net falls into parts that share no place and no signal (by
// the arcs of the prefix's events), each running independently of the
// others.
bool runs_in_parts(const StgPrefix& prefix);
