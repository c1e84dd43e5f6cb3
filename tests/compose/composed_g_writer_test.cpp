// The flat composed STG written directly must read exactly as the same net
// written through the record writer; likewise after dummy renaming.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "compose/composed_g_writer.h"
#include "compose/composition.h"
#include "compose/dummy_renaming.h"
#include "compose_test_util.h"

namespace {

// Writes into a memory stream and copies the result into a string. Fails the running test if the
// writer reports failure.
std::string flat_text(const ComposedStg& net)
{
    char* buffer = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&buffer, &size);
    EXPECT_TRUE(write_composed_g(net, stream));
    // The buffer and its size are only sure to be current once the stream is flushed or closed, so
    // the string is built after this.
    fclose(stream);
    std::string text(buffer, size);
    // The buffer of a memory stream belongs to the caller.
    free(buffer);
    return text;
}

struct Options {
    CompositionMode mode;
    bool prune;
    bool keep_unused;
};

// Parses each text, gathers the nets in the tables and composes them, with the nets alive until
// that is done. Returns null if a text does not parse.
std::unique_ptr<ComposedStg> compose_flat(const std::vector<std::string>& texts,
                                          const Options& options)
{
    std::vector<std::unique_ptr<StgNet>> nets;
    ComponentTables tables;
    for (const std::string& text : texts) {
        nets.push_back(parse_text(text));
        EXPECT_NE(nets.back(), nullptr) << text;
        if (!nets.back())
            return nullptr;
        tables.append(*nets.back());
    }
    std::unique_ptr<ComposedStg> composed;
    // Messages of the composition are captured and dropped, and the capture also resets the exit
    // status first.
    capture_stderr([&] {
        composed = compose_into_tables(tables, options.mode, false, options.prune,
                                       options.keep_unused, nullptr);
    });
    return composed;
}

TEST(ComposedWriter, WritesWhatTheRecordWriterWrites)
{
    // Each inner list is the set of components of one composition, and a single text is composed
    // alone. Six inputs, four option sets and renaming on or off give 48 comparisons.
    const std::vector<std::vector<std::string>> inputs = {
        {fixture_text("fx_a.g")},
        {fixture_text("fx_a.g"), fixture_text("fx_b.g")},
        {fixture_text("fx_b.g"), fixture_text("synth/fx_c.g")},
        // Two places for the same arc: the second is written by name; a
        // marked place feeding nothing; several tokens; legacy prefixes.
        {".outputs x\n.inputs y\n.graph\nx+ p q\np y+\nq y+\ny+ x-\nx- r\nr x+\ns\n"
         ".marking { r=2 s=3 }\n.end\n",
         ".inputs x\n.outputs y\n.graph\nx+ y+\ny+ x-\nx- y-\ny- x+\n.marking { <y-,x+> }\n.end\n"},
        // Dummies and internal signals shared and private, instances.
        {".outputs a\n.internal y\n.dummy d\n.graph\np a+ y+\ny+ d\nd a+/1\na+ q\na+/1 q\nq a-\na- p\n"
         ".marking { p }\n.end\n",
         ".inputs a\n.dummy d\n.graph\nu a+\na+ d\nd a-\na- u\n.marking { u }\n.end\n"},
        // Unsynchronised phases.
        {".outputs x\n.graph\np x+ x-\nx+ p\nx- p\n.marking { p }\n.end\n",
         ".inputs x\n.graph\nq x\nx q\n.end\n"},
    };
    const Options options[] = {
        {COMPOSE_KEEP, false, false},
        {COMPOSE_TO_INTERNAL, false, true},
        {COMPOSE_TO_DUMMY, true, false},
        {COMPOSE_KEEP, true, true},
    };
    for (const auto& texts : inputs) {
        for (const Options& o : options) {
            for (bool rename : {false, true}) {
                // Composed twice because the conversion below consumes its argument, while the
                // flat form must survive to be written. Equal texts therefore also need the
                // composition to give the same result both times.
                std::unique_ptr<ComposedStg> flat = compose_flat(texts, o);
                std::unique_ptr<ComposedStg> other = compose_flat(texts, o);
                ASSERT_NE(flat, nullptr);
                ASSERT_NE(other, nullptr);
                std::unique_ptr<StgNet> net = to_stg_net(std::move(*other));
                // Renaming runs separately on each representation, after the conversion, so its
                // two forms must choose the same names in the same order.
                if (rename) {
                    rename_dummies(*flat);
                    rename_dummies(*net);
                }
                // Compares the whole text, so a difference in order or spacing fails as well as a
                // difference in the net.
                EXPECT_EQ(flat_text(*flat), g_text(*net))
                    << texts[0] << "mode " << o.mode << " prune " << o.prune << " -u "
                    << o.keep_unused;
            }
        }
    }
}

}  // namespace
