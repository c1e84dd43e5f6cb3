#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "compose/composition.h"
#include "compose/place_removal.h"
#include "compose_test_util.h"
#include "runtime/verbosity.h"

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
        {".inputs r\n.outputs a\n.graph\np r+ a+\nq r+\nr+ r-\nr- q\na+ p\n.end\n",
         "r",
         {"p"},
         "\n Removing place q in STG 1\n Removing place <r+,r-> in STG 1"},
        // Two r+: not injective.
        {".inputs r\n.graph\nq r+ r+/1\nr+ q\nr+/1 q\n.end\n", "r", {"q"}, ""},
        // A toggle and a rising edge: not injective.
        {".inputs r\n.graph\nq r\nr q\nr+ q\n.end\n", "r", {"q"}, ""},
        // r is nobody's output.
        {".inputs r\n.graph\nq r+\nr+ q\n.end\n", "z", {"q"}, ""},
        // A dummy in the preset keeps the place; an empty postset is removed.
        {".inputs r\n.dummy d\n.graph\nq r+\nd q\nr+ s\n.end\n",
         "r",
         {"q"},
         "\n Removing place s in STG 1"},
    };
    g_verbosity = 3;
    for (const Case& c : cases) {
        auto writer =
            parse_clean(".outputs " + c.outputs + "\n.graph\nw " + c.outputs + "+\n.end\n");
        auto reader = parse_clean(c.reader);
        ASSERT_NE(reader, nullptr);
        std::unordered_set<std::string> outputs = {c.outputs};
        std::string err = capture_stderr([&] {
            prune_shared_input_places({writer.get(), reader.get()}, outputs);
        });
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

// Composing with pruning leaves the pruned places out of the composition
// just as composing the nets after their places were removed: the same
// STG, place-name log and notices.
TEST(PlaceRemoval, PruningWhileComposingEqualsComposingPrunedNets)
{
    const std::vector<std::vector<std::string>> cases = {
        // The reader's places feeding r+ / r- go; p, which feeds a+ too,
        // stays. The writer keeps its own places.
        {".outputs r\n.inputs a\n.graph\nr+ a+\na+ r-\nr- a-\na- r+\n.marking { <a-,r+> }\n.end\n",
         ".inputs r\n.outputs a\n.graph\np r+ a+\nq r+\nr+ r-\nr- q\na+ p\na+ a-\na- r-\n"
         ".marking { p q }\n.end\n"},
        // Three components, a name clash on the pruned place q and a
        // dummy that keeps its place.
        {".outputs r\n.graph\nq r+\nr+ r-\nr- q\n.marking { q }\n.end\n",
         ".inputs r\n.outputs b\n.dummy d\n.graph\nq r+\nr+ b+\nb+ d\nd q\nr- b-\nb- r-\n.marking { q }\n.end\n",
         ".inputs r b\n.graph\nq r+ b+\nr+ q\nb+ q\ns r-\nr- s\n.marking { q s }\n.end\n"},
    };
    g_verbosity = 3;
    for (const auto& texts : cases) {
        std::string text[2], log_text[2], err[2];
        for (int pruned_first = 0; pruned_first < 2; ++pruned_first) {
            std::vector<std::unique_ptr<StgNet>> nets;
            std::vector<StgNet*> list;
            std::unordered_set<std::string> outputs;
            for (const std::string& t : texts) {
                nets.push_back(parse_clean(t));
                ASSERT_NE(nets.back(), nullptr) << t;
                list.push_back(nets.back().get());
                for (uint32_t i = list.back()->outputs_begin; i < list.back()->internals_begin; ++i)
                    outputs.insert(list.back()->signals[i]->name);
            }
            char* buffer = nullptr;
            size_t size = 0;
            FILE* log = open_memstream(&buffer, &size);
            std::unique_ptr<StgNet> composed;
            err[pruned_first] = capture_stderr([&] {
                if (pruned_first)
                    prune_shared_input_places(list, outputs);
                composed = compose_stgs(list, COMPOSE_KEEP, false, !pruned_first, false, log);
            });
            fclose(log);
            log_text[pruned_first].assign(buffer, size);
            free(buffer);
            ASSERT_NE(composed, nullptr);
            text[pruned_first] = g_text(*composed);
        }
        EXPECT_EQ(text[0], text[1]) << texts[1];
        EXPECT_EQ(log_text[0], log_text[1]) << texts[1];
        EXPECT_EQ(err[0], err[1]) << texts[1];
        EXPECT_NE(err[0].find("Removing place"), std::string::npos) << err[0];
    }
}

}  // namespace
