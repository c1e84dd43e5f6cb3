#include "model/stg_net_checks.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "runtime/messages.h"
#include "model/net_checks.h"

namespace {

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

}  // namespace

bool check_net_structure(const StgNet& net)
{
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
        if (t->preset.size > t->postset.size)
            continue;
        std::unordered_set<const StgPlace*> postset(t->postset.begin(), t->postset.end());
        bool contained = true;
        for (const StgPlace* p : t->preset)
            if (!postset.count(p)) {
                contained = false;
                break;
            }
        if (!contained)
            continue;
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
    for (const StgPlace* p : places)
        if (p->preset.empty() && p->postset.empty())
            found.push_back(p);
    if (!found.empty())
        report_warning(counted_list("isolated place(s): ", found));
}

void check_unmarked_sourceless_places(const std::vector<StgPlace*>& places)
{
    std::vector<const StgPlace*> found;
    for (const StgPlace* p : places)
        if (p->tokens == 0 && p->preset.empty())
            found.push_back(p);
    if (!found.empty())
        report_warning(counted_list("unmarked place(s) with no producing arcs: ", found));
}
