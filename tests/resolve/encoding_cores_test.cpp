#include "resolve/encoding_cores.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "../model/stg_fixture.h"
#include "resolve_options.h"
#include "formats/pnml_input.h"

namespace {

using Ids = std::vector<uint32_t>;

Ids ids(const EventSet& events)
{
    return event_indices(events);
}

// csc4 after a simulated insertion of x+ in front of a+: x+ (e0) a+ (e1)
// a- (e2) b+ (e3) b- (e4, a cut-off against the initial configuration).
struct Inserted {
    StgPrefix prefix;
    std::vector<StgEvent*> e;
    Signal* x;
    Inserted()
    {
        Signal* a = add_signal(prefix, "a", SIGNAL_INPUT);
        Signal* b = add_signal(prefix, "b", SIGNAL_OUTPUT);
        x = add_signal(prefix, "x", SIGNAL_INTERNAL);
        prefix.sort_signals();
        const char* names[] = {"p0", "q", "p1", "p2", "p3"};
        std::vector<StgPlace*> p;
        for (const char* n : names)
            p.push_back(fixture::add_stg_place(prefix, n, p.empty() ? 1 : 0));
        struct {
            const char* name;
            Signal* s;
            TransitionSign sign;
        } ts[] = {{"x+", x, SIGN_PLUS},
                  {"a+", a, SIGN_PLUS},
                  {"a-", a, SIGN_MINUS},
                  {"b+", b, SIGN_PLUS},
                  {"b-", b, SIGN_MINUS}};
        StgCondition* c = fixture::add_stg_condition(prefix, p[0]);
        for (int i = 0; i < 5; ++i) {
            StgTransition* t = fixture::add_stg_transition(prefix, ts[i].name, ts[i].s, ts[i].sign);
            StgPlace* out = p[(i + 1) % 5];
            connect_place_to_transition(p[i], t);
            connect_stg_transition_to_place(t, out);
            e.push_back(fixture::add_stg_event(prefix, t, {c}, {out}));
            c = e.back()->postset[0];
        }
        sort_place_arcs(prefix);
        set_cutoff_initial(e[4]->cutoff);
    }
    EventSet events(const Ids& list) const
    {
        EventSet out;
        for (uint32_t i : list)
            out.push_back(e[i]);
        return out;
    }
};

TEST(EncodingCores, VariantsForTheInsertedSignal)
{
    Inserted f;
    const struct {
        Ids configuration;
        std::vector<Ids> variants;
    } cases[] = {
        {{}, {{0}}},      // x+ is enabled: the configuration extended by it
        {{0}, {{}}},      // x+ is last and nothing follows it: dropped
        {{0, 1, 2}, {}},  // x+ is followed by a+, and no x event is enabled
    };
    for (const auto& c : cases) {
        std::vector<Ids> got;
        for (const EventSet& v : configuration_variants(f.prefix, f.events(c.configuration), f.x))
            got.push_back(ids(v));
        EXPECT_EQ(got, c.variants) << c.configuration.size();
        EXPECT_TRUE(configuration_variants(f.prefix, f.events(c.configuration), nullptr).empty());
    }
}

TEST(EncodingCores, CarryOverAfterAnInsertion)
{
    Inserted f;
    const struct {
        Ids first, second;
        std::vector<std::pair<Ids, Ids>> expected;  // (smaller, larger) per carried core
    } cases[] = {
        // The old core {} : {a+, a-} closes to {} : {x+, a+, a-}, which x
        // tells apart; the variant {x+} of {} conflicts with it again.
        {{}, {1, 2}, {{{0}, {0, 1, 2}}}},
        // A conflict that survives the insertion is kept as it was.
        {{0}, {0, 1, 2}, {{{0}, {0, 1, 2}}}},
        // A pair the insertion resolves for good leaves nothing.
        {{0, 1}, {0, 1, 2, 3}, {}},
    };
    for (const auto& c : cases) {
        const std::vector<ConflictCore> carried =
            carry_over_cores(f.prefix, {ConflictCore(f.events(c.first), f.events(c.second))}, f.x);
        std::vector<std::pair<Ids, Ids>> got;
        for (const ConflictCore& k : carried)
            got.emplace_back(ids(k.smaller_events), ids(k.larger_events));
        EXPECT_EQ(got, c.expected) << c.first.size() << ":" << c.second.size();
    }
}

TEST(EncodingCores, CoresOfPrefixes)
{
    const struct {
        const char* file;
        std::vector<std::string> cores;
    } cases[] = {
        {"code/csc4.pnml", {"{e0, e1}"}},
        {"reach/usc_only.pnml", {}},  // USC-only conflicts alone are not resolved
        {"pnml/cycle4.pnml", {}},
        {"code/two_conflicts.pnml", {"{e0, e1}", "{e4, e5}"}},  // a+ a- and c+ c-
    };
    for (const auto& c : cases) {
        LoadedInputPtr input =
            read_pnml_for_stg_modes(std::string(KX_TEST_DATA_DIR) + "/" + c.file);
        ASSERT_TRUE(input) << c.file;
        StgPrefix& prefix = std::get<StgPrefix>(*input);
        std::vector<ConflictCore> cores;
        compute_encoding_cores(prefix, resolve_options(), nullptr, cores);
        std::vector<std::string> got;
        for (const ConflictCore& k : cores)
            got.push_back(k.to_string());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.cores) << c.file;
    }
}

}  // namespace
