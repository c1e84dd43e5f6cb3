/*
 * Checks that places and transitions agree about their arcs, and looks for suspicious markings and
 * arc patterns. The structure check first makes a pass over plain index arrays that only answers
 * yes or no; if that fails, it repeats the work with hashed sets and counts to name the culprit.
 * The checks that return a bool report an error and give false, while the void ones only warn.
 * Those that look for single bad nodes gather them first, so that one message lists them together;
 * the boundedness check warns per transition.
 */
#include "model/stg_net_checks.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "runtime/messages.h"
#include "model/net_checks.h"

namespace {

// Up to this many places a postset is searched directly, not hashed.
constexpr uint32_t kScannedPostset = 16;

template <class Node>
std::string join_names(const std::vector<const Node*>& nodes)
{
    std::string list;
    for (const Node* n : nodes) {
        if (!list.empty())
            list += ", ";
        list += n->name;
    }
    return list;
}

template <class Node>
std::string counted_list(const char* what, const std::vector<const Node*>& nodes)
{
    return format_message("the net contains %u ", static_cast<unsigned>(nodes.size())) + what +
           join_names(nodes);
}

struct ArcHash {
    size_t operator()(const std::pair<const void*, const void*>& arc) const
    {
        size_t h = std::hash<const void*>()(arc.first);
        return h ^ (std::hash<const void*>()(arc.second) + 0x9E3779B9u + (h << 6) + (h >> 2));
    }
};

using ArcCounts = std::unordered_map<std::pair<const void*, const void*>, long, ArcHash>;

bool structure_error(const std::string& detail)
{
    net_checks_detail::report_structure_error(detail);
    return false;
}

// The record is the net's own at its index.
template <class Node>
bool in_net(const Node* node, const std::vector<Node*>& nodes)
{
    // The range test comes first because the index may be kNoIndex or belong to another net; the
    // address comparison then rejects a foreign record whose index happens to be in range.
    return node->index < nodes.size() && nodes[node->index] == node;
}

// Every record at its index, every arc inside the net, and each arc
// recorded as often at its place end as at its transition end: for every
// transition, the places listing it (bucketed by transition in place order,
// so each bucket comes out ascending) equal its own list, sorted. Each arc
// end is read once from each side.
bool structure_holds(const StgNet& net)
{
    const size_t places = net.places.size();
    const size_t count = net.transitions.size();
    // Per side (consuming, producing): the transition index of every arc in
    // place order, and where each transition's bucket starts.
    std::vector<uint32_t> at_places[2], start[2];
    for (int side = 0; side < 2; ++side)
        start[side].assign(count + 1, 0);
    for (uint32_t i = 0; i < places; ++i) {
        const StgPlace* p = net.places[i];
        if (p->index != i)
            return false;
        for (int side = 0; side < 2; ++side)
            for (const StgTransition* t : side == 0 ? p->postset : p->preset) {
                if (!in_net(t, net.transitions))
                    return false;
                at_places[side].push_back(t->index);
                // Counts are stored one slot further on, so that summing turns them into bucket
                // starts. Counts of 2, 0 and 1 are held as 0, 2, 0, 1 and become 0, 2, 2, 3: the
                // second bucket is empty and the third begins at 2.
                ++start[side][t->index + 1];
            }
    }
    std::vector<uint32_t> bucketed, next, own;
    for (int side = 0; side < 2; ++side) {
        std::vector<uint32_t>& first = start[side];
        for (size_t i = 0; i < count; ++i)
            first[i + 1] += first[i];
        // This copy of the starts is advanced while filling; first itself stays intact for the
        // size and content comparisons below.
        next.assign(first.begin(), first.end() - 1);
        bucketed.resize(first[count]);
        size_t arc = 0;
        for (uint32_t i = 0; i < places; ++i) {
            const StgPlace* p = net.places[i];
            const uint32_t n = (side == 0 ? p->postset : p->preset).size;
            // Replays the arcs in the order in which they were gathered, so the list sizes are
            // enough to tell which place each entry of at_places came from.
            for (uint32_t k = 0; k < n; ++k)
                bucketed[next[at_places[side][arc++]]++] = i;
        }
        for (uint32_t j = 0; j < count; ++j) {
            const StgTransition* t = net.transitions[j];
            // A transition that no place lists is not reached by the first pass, so its index has
            // to be checked here.
            if (t->index != j)
                return false;
            const NodeArray<StgPlace>& list = side == 0 ? t->preset : t->postset;
            // Equal sizes are needed before std::equal, which reads as many bucket entries as own
            // has.
            if (list.size != first[j + 1] - first[j])
                return false;
            own.clear();
            for (const StgPlace* p : list) {
                if (!in_net(p, net.places))
                    return false;
                own.push_back(p->index);
            }
            // The order within an arc list is free, and sorting makes it comparable with the
            // bucket; a doubled arc stays as two neighbouring equal entries.
            std::sort(own.begin(), own.end());
            if (!std::equal(own.begin(), own.end(), bucketed.begin() + first[j]))
                return false;
        }
    }
    return true;
}

}  // namespace

bool check_net_structure(const StgNet& net)
{
    if (structure_holds(net))
        return true;
    // Find what fails, for the message.

    std::unordered_set<const StgPlace*> places;
    std::unordered_set<const StgTransition*> transitions;
    for (uint32_t i = 0; i < net.places.size(); ++i) {
        if (net.places[i]->index != i)
            return structure_error(format_message("place %s is stored at position %u",
                                                  net.places[i]->name.c_str(), i));
        places.insert(net.places[i]);
    }
    for (uint32_t i = 0; i < net.transitions.size(); ++i) {
        if (net.transitions[i]->index != i)
            return structure_error(format_message("transition %s is stored at position %u",
                                                  net.transitions[i]->name.c_str(), i));
        transitions.insert(net.transitions[i]);
    }

    // Each arc counts +1 at the place end and -1 at the transition end.
    ArcCounts consuming, producing;
    for (const StgPlace* p : net.places) {
        for (const StgTransition* t : p->postset) {
            // Membership is decided by address alone, without reading the record behind the
            // pointer.
            if (!transitions.count(t))
                return structure_error("an arc of place " + p->name + " leaves the net");
            ++consuming[{p, t}];
        }
        for (const StgTransition* t : p->preset) {
            if (!transitions.count(t))
                return structure_error("an arc of place " + p->name + " leaves the net");
            ++producing[{p, t}];
        }
    }
    for (const StgTransition* t : net.transitions) {
        for (const StgPlace* p : t->preset) {
            if (!places.count(p))
                return structure_error("an arc of transition " + t->name + " leaves the net");
            // An arc that its place did not record gets a fresh entry of 0 here and ends at -1;
            // one recorded twice at the place and once here ends at 1.
            --consuming[{p, t}];
        }
        for (const StgPlace* p : t->postset) {
            if (!places.count(p))
                return structure_error("an arc of transition " + t->name + " leaves the net");
            --producing[{p, t}];
        }
    }
    for (const ArcCounts* counts : {&consuming, &producing})
        for (const auto& [arc, count] : *counts)
            if (count != 0) {
                const auto* p = static_cast<const StgPlace*>(arc.first);
                const auto* t = static_cast<const StgTransition*>(arc.second);
                return structure_error("the arc between " + p->name + " and " + t->name +
                                       " is not recorded equally on both ends");
            }
    return true;
}

bool check_initial_marking_safe(const std::vector<StgPlace*>& places)
{
    std::vector<const StgPlace*> unsafe;
    // A place may start with one token; 2 is the first count refused.
    for (const StgPlace* p : places)
        if (p->tokens >= 2)
            unsafe.push_back(p);
    if (unsafe.empty())
        return true;
    report_error("the initial marking is not safe: place(s) " + join_names(unsafe));
    return false;
}

bool check_empty_presets(const std::vector<StgTransition*>& transitions)
{
    std::vector<const StgTransition*> found;
    // A transition that consumes nothing is enabled in every marking, so this is an error, unlike
    // an empty postset.
    for (const StgTransition* t : transitions)
        if (t->preset.empty())
            found.push_back(t);
    if (found.empty())
        return true;
    report_error(counted_list("transition(s) with empty preset: ", found));
    return false;
}

void check_empty_postsets(const std::vector<StgTransition*>& transitions)
{
    std::vector<const StgTransition*> found;
    for (const StgTransition* t : transitions)
        if (t->postset.empty())
            found.push_back(t);
    if (!found.empty())
        report_warning(counted_list("transition(s) with empty postset: ", found));
}

void check_unbounded_transitions(const std::vector<StgTransition*>& transitions)
{
    for (const StgTransition* t : transitions) {
        // A preset longer than the postset cannot lie within it as long as neither list repeats a
        // place.
        if (t->preset.size > t->postset.size)
            continue;
        bool contained = true;
        // The preset is no longer than the postset here, so the direct search compares at most 16
        // * 16 = 256 pairs.
        if (t->postset.size <= kScannedPostset) {
            for (const StgPlace* p : t->preset)
                if (std::find(t->postset.begin(), t->postset.end(), p) == t->postset.end()) {
                    contained = false;
                    break;
                }
        } else {
            std::unordered_set<const StgPlace*> postset(t->postset.begin(), t->postset.end());
            for (const StgPlace* p : t->preset)
                if (!postset.count(p)) {
                    contained = false;
                    break;
                }
        }
        if (!contained)
            continue;
        // Every consumed place is also refilled. With preset p and postset p, q each firing keeps
        // p marked and adds a token to q, which can go on without end; equal sets leave the
        // marking unchanged. An empty preset counts as contained.
        if (t->preset.size == t->postset.size)
            report_warning("*T=T* for transition " + t->name +
                           format_message("; |*T|=%u", static_cast<unsigned>(t->preset.size)));
        else
            report_warning("*T<T* for transition " + t->name + "; the net may be unbounded");
    }
}

void check_isolated_places(const std::vector<StgPlace*>& places)
{
    std::vector<const StgPlace*> found;
    // Tokens play no part here: a marked place without arcs is listed too.
    for (const StgPlace* p : places)
        if (p->preset.empty() && p->postset.empty())
            found.push_back(p);
    if (!found.empty())
        report_warning(counted_list("isolated place(s): ", found));
}

void check_unmarked_sourceless_places(const std::vector<StgPlace*>& places)
{
    std::vector<const StgPlace*> found;
    // Such a place never receives a token, so the transitions consuming from it cannot fire. An
    // unmarked isolated place is listed here as well as among the isolated ones.
    for (const StgPlace* p : places)
        if (p->tokens == 0 && p->preset.empty())
            found.push_back(p);
    if (!found.empty())
        report_warning(counted_list("unmarked place(s) with no producing arcs: ", found));
}
