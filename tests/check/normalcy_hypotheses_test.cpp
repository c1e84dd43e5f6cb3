// Normalcy hypotheses of the example prefixes: the examples kept per
// signal, the early violation and the signal without triggers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/normalcy_hypotheses.h"
#include "runtime/exit_status.h"
#include "formats/pnml_input.h"

namespace {

std::string names(const std::vector<StgEvent*>& events)
{
    std::string out;
    for (const StgEvent* e : events)
        out += (out.empty() ? "" : " ") + e->transition->name;
    return out;
}

// "signal: local configuration / triggers" per entry, in signal order.
std::string describe(const StgPrefix& prefix, const NormalcyExampleMap& map)
{
    // Each entry ends in a semicolon with no space after it, so two signals read as "c: ...;d:
    // ...;" and an empty map gives the empty string that the table uses for no examples.
    std::string out;
    for (const auto& [signal, example] : map)
        out += prefix.signals[signal]->name + ": " + names(example.local_configuration) + " / " +
               names(example.triggers) + ";";
    return out;
}

struct Case {
    const char* file;
    const char* mixed;
    const char* same;
    const char* opposite;
    // Zero does not imply success: the nohyp case expects 0 here together with a violating signal
    // and an error status.
    int32_t early_kind;
    const char* violating;  // "" when none
    uint32_t status;
};

const Case kCases[] = {
    {"pnml/cycle4.pnml", "", "", "a: a+ b+ a- / b+;", 0, "", STATUS_OK},
    {"normalcy/mixed.pnml", "c: a+ b- c+ / a+ b-;", "", "", NORMALCY_MIXED_TRIGGERS, "c",
     STATUS_OK},
    // The triggers are looked for through the dummy d.
    {"normalcy/mixed_dummy.pnml", "c: a+ b- d c+ / a+ b-;", "", "", NORMALCY_MIXED_TRIGGERS, "c",
     STATUS_OK},
    {"normalcy/nohyp.pnml", "", "", "", 0, "c", STATUS_ERROR},
    {"normalcy/contra.pnml", "", "c: a+ c+ / a+;", "c: a+ c+ b+ c- / b+;",
     NORMALCY_CONTRADICTIOUS_HYPOTHESES, "c", STATUS_OK},
    {"normalcy/other.pnml", "", "c: a+ c+ / a+;d: b+ d+ / b+;", "", 0, "", STATUS_OK},
};

TEST(NormalcyHypotheses, ExamplePrefixes)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        // The status is global and compared exactly below, so what one case leaves behind would
        // fail the next.
        g_exit_status.store(0);
        LoadedInputPtr input =
            read_pnml_for_stg_modes(std::string(KX_TEST_DATA_DIR) + "/" + c.file);
        ASSERT_TRUE(input);
        // A reference into the loaded input, which must outlive it and the event pointers kept in
        // the hypotheses. std::get throws if the file was loaded as another kind of input.
        const StgPrefix& prefix = std::get<StgPrefix>(*input);
        NormalcyHypotheses h;
        compute_normalcy_hypotheses(prefix, h);
        EXPECT_EQ(describe(prefix, h.mixed_examples), c.mixed);
        EXPECT_EQ(describe(prefix, h.same_sign_examples), c.same);
        EXPECT_EQ(describe(prefix, h.opposite_sign_examples), c.opposite);
        EXPECT_EQ(h.early_kind, c.early_kind);
        // A null signal is compared as the empty name.
        EXPECT_EQ(h.violating_signal ? h.violating_signal->name : "", c.violating);
        EXPECT_EQ(g_exit_status.load(), c.status);
    }
    // Keeps the status of the last case from reaching other tests in the same process.
    g_exit_status.store(0);
}

}  // namespace
