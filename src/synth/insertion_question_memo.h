#pragma once
// What the insertion questions of the -T task find that depends on the
// STG as it stands and on a part of the question alone: whether a candidate
// can be pending with an excitation of the target in a state sensitive to
// the new signal (target and its function written with `$1`), whether it is
// triggered only where the sub-function is sensitive (the sub-function),
// and the groups of support transitions that can fire last together (the
// sub-function). Questions about other functions with the same part answer
// from here instead of solving again; every change of the STG forgets it.
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "boolean/bdd_handle.h"
#include "model/stg_net.h"
#include "resolve/signal_insertion.h"
#include "synth/subfunction_insertion.h"

class InsertionQuestionMemo {
public:
    // The verdict kept for the candidate, if any.
    std::optional<bool> concurrent(const Signal* target, const kxbdd::BddHandle& target_function,
                                   const SignalInsertion& candidate) const;
    void set_concurrent(const Signal* target, const kxbdd::BddHandle& target_function,
                        const SignalInsertion& candidate, bool verdict);
    std::optional<bool> incompatible(const kxbdd::BddHandle& subfunction,
                                     const SignalInsertion& candidate) const;
    void set_incompatible(const kxbdd::BddHandle& subfunction, const SignalInsertion& candidate,
                          bool verdict);

    // The transition groups (by index, each of two or more) in the order
    // the model enumeration found them, or null when not kept.
    using TransitionGroups = std::vector<std::vector<uint32_t>>;
    const TransitionGroups* last_fired_groups(const kxbdd::BddHandle& subfunction) const;
    void set_last_fired_groups(const kxbdd::BddHandle& subfunction, TransitionGroups groups);

    // Sets found for the question, listed as the search found them.
    using Sets = std::vector<std::unique_ptr<SubfunctionInsertion>>;
    const Sets* insertion_sets(const kxbdd::BddHandle& subfunction, const Signal* target,
                               bool local, const std::vector<SignalInsertion*>& useful) const;
    // Keeps copies.
    void set_insertion_sets(const kxbdd::BddHandle& subfunction, const Signal* target, bool local,
                            const std::vector<SignalInsertion*>& useful, const Sets& sets);

    void clear();

private:
    struct CandidateLess {
        bool operator()(const SignalInsertion& a, const SignalInsertion& b) const
        {
            return SignalInsertion::less(a, b);
        }
    };
    using Verdicts = std::map<SignalInsertion, bool, CandidateLess>;
    // The handles keep their nodes: a node number never stands for
    // another function while it is a key.
    using TargetKey = std::pair<const Signal*, int>;
    std::map<TargetKey, std::pair<kxbdd::BddHandle, Verdicts>> concurrent_;
    std::unordered_map<kxbdd::BddHandle, Verdicts, kxbdd::BddNodeHash> incompatible_;
    std::unordered_map<kxbdd::BddHandle, TransitionGroups, kxbdd::BddNodeHash> groups_;
    struct KeptSets {
        kxbdd::BddHandle subfunction;
        std::vector<SignalInsertion> useful;
        Sets sets;
    };
    using QuestionKey = std::tuple<int, const Signal*, bool>;
    std::map<QuestionKey, std::vector<KeptSets>> sets_;
};
