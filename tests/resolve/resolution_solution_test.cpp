/*
 * Checks how a resolution solution adds up its cost and how it renders itself as plain text and as
 * XML. The tests build a solution from cost weights, give it insertions or a reduction, set its
 * cost terms by hand and compare totals and exact strings. The sequential and concurrent counts
 * come from the recorded transformations, while the other terms start unset and keep the total
 * unset until they are filled in.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <iterator>

#include <rapidxml/rapidxml_print.hpp>

#include "formats/xml_stream.h"
#include "record_net.h"
#include "resolve/resolution_solution.h"
#include "resolve_options.h"

namespace {

std::string printed(const ResolutionSolution& s)
{
    char* buffer = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&buffer, &size);
    s.print(stream);
    // The stream must be closed before the string is built, because open_memstream brings buffer
    // and size up to date on a flush or close. The buffer then belongs to the caller, hence the
    // free below.
    fclose(stream);
    std::string out(buffer, size);
    free(buffer);
    return out;
}

std::string xml_text(const ResolutionSolution& s)
{
    XmlDocument document;
    // The node is made with the same document it is appended to, since rapidxml nodes live in
    // their document's memory pool.
    document.append_node(s.to_xml(document));
    std::string out;
    rapidxml::print(std::back_inserter(out), document, rapidxml::print_no_indenting);
    return out;
}

TEST(ResolutionSolution, UnsetTermsPrintQuestionMarksAndCountInsertions)
{
    RecordNet n;
    ResolutionSolutionWithCores s(resolve_coefficients());
    s.add_insertion(SignalInsertion::after(n.t, n.places({4})));
    s.add_insertion(SignalInsertion::after(n.a, n.places({1})));
    s.csc = 1;
    s.usc = 0;
    // One unset term is enough to make the whole total unset, even though csc and usc have values.
    // The text shows this as "?", the XML as the raw number 2^64-1.
    EXPECT_EQ(s.total_cost(), kCostUnset);
    EXPECT_EQ(printed(s),
              "t|p4, a|\ncost: ? = 8*1[csc] + 4*0[usc] + 2*?[delay] + 1*?[log_compl] + 4*2[seq] + "
              "8*0[par] + 50*?[unlck]");
    EXPECT_EQ(
        xml_text(s),
        "<solution cost=\"18446744073709551615\" message=\"STG transformation\" type=\"signal_insertion\">"
        "<ins><text>t|p4</text></ins><ins><text>a|</text></ins></solution>");
}

TEST(ResolutionSolution, ReductionCountsItsSourcesAsSequential)
{
    RecordNet n;
    ResolutionSolution s(resolve_coefficients());
    EXPECT_FALSE(s.is_insertion());
    s.add_insertion(SignalInsertion::concurrent(n.a, false, n.b));
    EXPECT_TRUE(s.is_insertion());
    // Setting a reduction turns the solution from an insertion into a reduction: the concurrent
    // insertion added above no longer counts, and the two sources a and b give a sequential count
    // of 2.
    s.set_reduction(ConcurrencyReduction{{n.a, n.b}, false, n.t});
    EXPECT_FALSE(s.is_insertion());
    EXPECT_EQ(s.sequential_count(), 2u);
    EXPECT_EQ(s.concurrent_count(), 0u);
    EXPECT_EQ(xml_text(s),
              "<solution cost=\"18446744073709551615\" message=\"STG transformation\" "
              "type=\"concurrency_reduction\"><red><text>{a,b} --&gt; t</text></red></solution>");
    s.delay = 3;
    s.logic = 5;
    s.lock = 7;
    // 4*2 + 8*0 + 50*7 + 1*5 + 2*3
    EXPECT_EQ(s.total_cost(), 369u);
    EXPECT_EQ(
        printed(s),
        "{a,b} --> t\ncost: 369 = 2*3[delay] + 1*5[log_compl] + 4*2[seq] + 8*0[par] + 50*7[unlck]");
}

TEST(ResolutionSolution, TotalsAreWeightedSumsModuloTwoToTheSixtyFour)
{
    RecordNet n;
    CostCoefficients weights = resolve_coefficients();
    // A large weight makes the lock product overflow: 2^35 * (2^31-1) is 2^66 - 2^35, which wraps
    // to 2^64 - 2^35.
    weights.coeff_non_locked_signals = 0x7fffffff;
    struct Case {
        uint64_t delay, logic, lock, csc, usc;
    } cases[] = {
        {0, 0, 0, 0, 0},
        {1, 2, 3, 4, 5},
        {uint64_t{1} << 40, 9, uint64_t{1} << 35, 3, 1},
        {kCostUnset - 1, 1, 2, 3, 4},
    };
    for (const Case& c : cases) {
        ResolutionSolutionWithCores s(weights);
        s.add_insertion(SignalInsertion::before(n.t, n.places({1})));
        s.add_insertion(SignalInsertion::concurrent(n.a, true, n.c));
        // A general insertion counts as concurrent, so these three records give 1 sequential and 2
        // concurrent, the constants in the table below.
        s.add_insertion(SignalInsertion::general({n.a}, bits({1}), {n.c}));
        s.delay = c.delay;
        s.logic = c.logic;
        s.lock = c.lock;
        s.csc = c.csc;
        s.usc = c.usc;
        // Independent sum over the terms and their weights.
        const uint64_t terms[][2] = {{c.delay, 2},         {c.logic, 1}, {1, 4},    {2, 8},
                                     {c.lock, 0x7fffffff}, {c.csc, 8},   {c.usc, 4}};
        uint64_t expected = 0;
        for (const auto& t : terms)
            expected += t[0] * t[1];
        EXPECT_EQ(s.total_cost(), expected);
        // Unsets one term at a time and puts it back, so that each is shown to make the total
        // unset by itself.
        for (uint64_t* term : {&s.delay, &s.logic, &s.lock, &s.csc, &s.usc}) {
            uint64_t kept = *term;
            *term = kCostUnset;
            EXPECT_EQ(s.total_cost(), kCostUnset);
            *term = kept;
        }
    }
    EXPECT_EQ(cost_to_string(kCostUnset), "?");
    // The value just below the marker is still an ordinary number and prints in full.
    EXPECT_EQ(cost_to_string(kCostUnset - 1), "18446744073709551614");
}

TEST(ResolutionSolution, AcknowledgementBreakdown)
{
    RecordNet n;
    ResolutionSolutionWithAcks s(resolve_coefficients());
    s.set_reduction(ConcurrencyReduction{{n.a}, true, n.t});
    std::string tail = "2*?[delay] + 1*?[log_compl] + 4*1[seq] + 8*0[par] + 50*?[unlck]";
    EXPECT_EQ(s.cost_breakdown(), "ACK(?) " + tail);
    s.implementation_expected = false;
    s.ack_count = 3;
    // The unexpected-implementation mark comes before the acknowledgement count, and both come
    // before the weighted terms.
    EXPECT_EQ(s.cost_breakdown(), "UNEXP_IMPL ACK(3) " + tail);
    EXPECT_EQ(printed(s), "a -*-> t\ncost: ? = UNEXP_IMPL ACK(3) " + tail);
}

}  // namespace
