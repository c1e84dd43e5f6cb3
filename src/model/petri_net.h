#pragma once
// Places, transitions and the low-level Petri net. The place record and the
// net skeleton are shared with the STG (stg_net.h) and typed by the
// transition record, so that every adjacency list points at the right kind.
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "model/node_array.h"
#include "model/record_blocks.h"

template <class TransitionT>
struct BasicPlace {
    uint32_t index = kNoIndex;
    std::string name;
    NodeArray<TransitionT> preset;   // transitions with an arc into this place
    uint32_t tokens = 0;             // initial marking
    NodeArray<TransitionT> postset;  // transitions with an arc out of this place
};

struct Transition;
using Place = BasicPlace<Transition>;

// A transition of a low-level net.
struct Transition {
    uint32_t index = kNoIndex;
    std::string name;
    NodeArray<Place> preset;
    NodeArray<Place> postset;
};

// Places and transitions, owned. The index of every record is its position.
// A record is either allocated with `new` by its maker or made in the net's
// own blocks (`make_place`, `make_transition`); `destroy_place` and
// `destroy_transition` free either kind.
template <class TransitionT>
class BasicNet {
public:
    using PlaceType = BasicPlace<TransitionT>;
    using TransitionType = TransitionT;

    std::vector<PlaceType*> places;
    std::vector<TransitionT*> transitions;

    BasicNet() = default;
    BasicNet(const BasicNet&) = delete;
    BasicNet& operator=(const BasicNet&) = delete;
    ~BasicNet() { clear_nodes(); }

    // A new record in the net's blocks, not yet in its list (add_place).
    PlaceType* make_place() { return new (blocks_.allocate(sizeof(PlaceType))) PlaceType; }
    TransitionT* make_transition()
    {
        return new (blocks_.allocate(sizeof(TransitionT))) TransitionT;
    }
    // Frees a record of this net that is no longer in its list.
    void destroy_place(PlaceType* place) { destroy_record(place); }
    void destroy_transition(TransitionT* transition) { destroy_record(transition); }
    // Storage for `count` arc entries that lives as long as the net's
    // records (NodeArray::use_storage).
    template <class T>
    T** arc_storage(uint32_t count)
    {
        return static_cast<T**>(blocks_.allocate(sizeof(T*) * count));
    }

protected:
    void clear_nodes()
    {
        for (PlaceType* p : places)
            destroy_record(p);
        for (TransitionT* t : transitions)
            destroy_record(t);
        places.clear();
        transitions.clear();
        blocks_.release();
    }
    void swap_nodes(BasicNet& other)
    {
        places.swap(other.places);
        transitions.swap(other.transitions);
        blocks_.swap(other.blocks_);
    }
    // Copies every place and transition of `other` (the caller copies the
    // extra fields through `copy_record`) and rebuilds the arcs by index.
    template <class CopyRecord>
    void copy_nodes_from(const BasicNet& other, CopyRecord copy_record)
    {
        clear_nodes();
        places.reserve(other.places.size());
        transitions.reserve(other.transitions.size());
        for (const PlaceType* p : other.places)
            places.push_back(new (blocks_.allocate(sizeof(PlaceType))) PlaceType(*p));
        for (const TransitionT* t : other.transitions) {
            TransitionT* copy = new (blocks_.allocate(sizeof(TransitionT))) TransitionT(*t);
            copy_record(copy);
            transitions.push_back(copy);
        }
        for (PlaceType* p : places) {
            remap_node_array(p->preset, transitions);
            remap_node_array(p->postset, transitions);
        }
        for (TransitionT* t : transitions) {
            remap_node_array(t->preset, places);
            remap_node_array(t->postset, places);
        }
    }

private:
    template <class Record>
    void destroy_record(Record* record)
    {
        if (blocks_.owns(record))
            record->~Record();
        else
            delete record;
    }

    RecordBlocks blocks_;
};

class PetriNet : public BasicNet<Transition> {
public:
    PetriNet() = default;
    PetriNet(PetriNet&& other) noexcept { swap(other); }
    PetriNet& operator=(PetriNet&& other) noexcept
    {
        if (this != &other)
            move_from(other);
        return *this;
    }

    void swap(PetriNet& other) { swap_nodes(other); }
    // Takes over the lists of `other`, which is left empty.
    void move_from(PetriNet& other)
    {
        clear_nodes();
        swap(other);
    }
    // Deep copy; the previous content is released.
    void copy_from(const PetriNet& other)
    {
        if (this == &other)
            return;
        copy_nodes_from(other, [](Transition*) {});
    }
};

// Building: the record gets the container's current count as its index and
// is owned by the net.
template <class TransitionT>
void add_place(BasicNet<TransitionT>& net, BasicPlace<TransitionT>* place)
{
    place->index = static_cast<uint32_t>(net.places.size());
    net.places.push_back(place);
}

template <class TransitionT>
void add_transition(BasicNet<TransitionT>& net, TransitionT* transition)
{
    transition->index = static_cast<uint32_t>(net.transitions.size());
    net.transitions.push_back(transition);
}

template <class TransitionT>
void connect_place_to_transition(BasicPlace<TransitionT>* place, TransitionT* transition)
{
    place->postset.append(transition);
    transition->preset.append(place);
}

inline void connect_transition_to_place(Transition* transition, Place* place)
{
    transition->postset.append(place);
    place->preset.append(transition);
}

template <class TransitionT>
void sort_place_arcs(BasicNet<TransitionT>& net)
{
    for (auto* p : net.places) {
        sort_node_array(p->preset);
        sort_node_array(p->postset);
    }
}

inline void sort_transition_arcs(PetriNet& net)
{
    for (Transition* t : net.transitions) {
        sort_node_array(t->preset);
        sort_node_array(t->postset);
    }
}
