#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "compose/place_removal.h"
#include "compose_test_util.h"
#include "runtime/globals.h"

namespace {

// Component 0 drives r; component 1 reads it. Which places of component 1
// are removed, and the notices.
TEST(PlaceRemoval, PrunesPlacesFeedingSharedInjectiveInputs)
{
    struct Case {
        std::string reader;
        std::string outputs;
        std::vector<std::string> kept;
        std::string err;
    } cases[] = {
        // q feeds only r+ and <r+,r-> only r- (one r+, one r-): removed; p
        // feeds a+ too.
        {".inputs r\n.outputs a\n.graph\np r+ a+\nq r+\nr+ r-\nr- q\na+ p\n.end\n", "r", {"p"},
         "\n Removing place q in STG 1\n Removing place <r+,r-> in STG 1"},
        // Two r+: not injective.
        {".inputs r\n.graph\nq r+ r+/1\nr+ q\nr+/1 q\n.end\n", "r", {"q"}, ""},
        // A toggle and a rising edge: not injective.
        {".inputs r\n.graph\nq r\nr q\nr+ q\n.end\n", "r", {"q"}, ""},
        // r is nobody's output.
        {".inputs r\n.graph\nq r+\nr+ q\n.end\n", "z", {"q"}, ""},
        // A dummy in the preset keeps the place; an empty postset is removed.
        {".inputs r\n.dummy d\n.graph\nq r+\nd q\nr+ s\n.end\n", "r", {"q"},
         "\n Removing place s in STG 1"},
    };
    g_verbosity = 3;
    for (const Case& c : cases) {
        auto writer = parse_clean(".outputs " + c.outputs + "\n.graph\nw " + c.outputs + "+\n.end\n");
        auto reader = parse_clean(c.reader);
        ASSERT_NE(reader, nullptr);
        std::unordered_set<std::string> outputs = {c.outputs};
        std::string err =
            capture_stderr([&] { prune_shared_input_places({writer.get(), reader.get()}, outputs); });
        EXPECT_EQ(err, c.err) << c.reader;
        std::vector<std::string> kept;
        for (uint32_t i = 0; i < reader->places.size(); ++i) {
            kept.push_back(reader->places[i]->name);
            EXPECT_EQ(reader->places[i]->index, i);
        }
        EXPECT_EQ(kept, c.kept) << c.reader;
        // No transition keeps an arc to a removed place.
        for (const StgTransition* t : reader->transitions)
            for (const NodeArray<StgPlace>* arcs : {&t->preset, &t->postset})
                for (const StgPlace* p : *arcs)
                    EXPECT_EQ(reader->places[p->index], p);
    }
}

}  // namespace
