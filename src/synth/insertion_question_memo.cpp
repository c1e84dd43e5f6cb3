/*
 * Remembers answers to insertion questions so that callers can look them up before computing them
 * again. Each kind of answer has a setter and a lookup, and a lookup reports a missing answer as
 * an empty optional or a null pointer, which is distinct from a stored negative verdict. Where a
 * key holds only a BDD node, the handle is stored next to the answer. Returned pointers lead into
 * the maps and end with clear.
 */
#include "synth/insertion_question_memo.h"

namespace {

// An optional that holds false still converts to true in a condition, so callers must test for
// presence and value separately.
template <class Map>
std::optional<bool> verdict_in(const Map& verdicts, const SignalInsertion& candidate)
{
    auto it = verdicts.find(candidate);
    if (it == verdicts.end())
        return std::nullopt;
    return it->second;
}

}  // namespace

std::optional<bool> InsertionQuestionMemo::concurrent(const Signal* target,
                                                      const kxbdd::BddHandle& target_function,
                                                      const SignalInsertion& candidate) const
{
    auto it = concurrent_.find({target, target_function.node()});
    if (it == concurrent_.end())
        return std::nullopt;
    return verdict_in(it->second.second, candidate);
}

void InsertionQuestionMemo::set_concurrent(const Signal* target,
                                           const kxbdd::BddHandle& target_function,
                                           const SignalInsertion& candidate, bool verdict)
{
    auto& slot = concurrent_[{target, target_function.node()}];
    slot.first = target_function;
    slot.second[candidate] = verdict;
}

// The target is not part of this key, so a stored verdict is returned whatever target is being
// asked about.
std::optional<bool> InsertionQuestionMemo::incompatible(const kxbdd::BddHandle& subfunction,
                                                        const SignalInsertion& candidate) const
{
    auto it = incompatible_.find(subfunction);
    if (it == incompatible_.end())
        return std::nullopt;
    return verdict_in(it->second, candidate);
}

void InsertionQuestionMemo::set_incompatible(const kxbdd::BddHandle& subfunction,
                                             const SignalInsertion& candidate, bool verdict)
{
    incompatible_[subfunction][candidate] = verdict;
}

const InsertionQuestionMemo::TransitionGroups* InsertionQuestionMemo::last_fired_groups(
    const kxbdd::BddHandle& subfunction) const
{
    auto it = groups_.find(subfunction);
    return it == groups_.end() ? nullptr : &it->second;
}

void InsertionQuestionMemo::set_last_fired_groups(const kxbdd::BddHandle& subfunction,
                                                  TransitionGroups groups)
{
    groups_[subfunction] = std::move(groups);
}

namespace {

// Matches position by position, so the same insertions in another order count as a different list.
bool same_candidates(const std::vector<SignalInsertion>& kept,
                     const std::vector<SignalInsertion*>& useful)
{
    if (kept.size() != useful.size())
        return false;
    for (size_t i = 0; i < kept.size(); ++i)
        if (SignalInsertion::less(kept[i], *useful[i]) ||
            SignalInsertion::less(*useful[i], kept[i]))
            return false;
    return true;
}

}  // namespace

const InsertionQuestionMemo::Sets* InsertionQuestionMemo::insertion_sets(
    const kxbdd::BddHandle& subfunction, const Signal* target, bool local,
    const std::vector<SignalInsertion*>& useful) const
{
    auto it = sets_.find({subfunction.node(), target, local});
    if (it == sets_.end())
        return nullptr;
    // One question may have been stored with several candidate lists, and the sets apply only to
    // the list they were computed from.
    for (const KeptSets& kept : it->second)
        if (same_candidates(kept.useful, useful))
            return &kept.sets;
    return nullptr;
}

void InsertionQuestionMemo::set_insertion_sets(const kxbdd::BddHandle& subfunction,
                                               const Signal* target, bool local,
                                               const std::vector<SignalInsertion*>& useful,
                                               const Sets& sets)
{
    // Candidates are copied by value and solutions are cloned, so the memo does not depend on
    // objects the caller may change or free.
    KeptSets kept{subfunction, {}, {}};
    for (const SignalInsertion* r : useful)
        kept.useful.push_back(*r);
    for (const auto& s : sets)
        kept.sets.push_back(s->clone());
    // Appending can move the stored elements, so a pointer obtained earlier for the same question
    // must not be used afterwards.
    sets_[{subfunction.node(), target, local}].push_back(std::move(kept));
}

void InsertionQuestionMemo::clear()
{
    sets_.clear();
    concurrent_.clear();
    incompatible_.clear();
    groups_.clear();
}
