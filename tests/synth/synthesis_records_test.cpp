// Alternatives, solutions and their text and XML forms; wire names.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "formats/xml_stream.h"
#include "model/stg_net.h"
#include "synth/synthesis_solution.h"
#include "synth/unique_names.h"

namespace {

// Checks alternatives, solutions and name helpers on hand-made data, with no synthesis run. Each
// alternative gets a chosen cost and the constant true as its equation unless a test replaces it;
// a solution then wraps the list and is trimmed or written out. The output is compared as exact
// strings, so one changed tab or space fails. The name tests use no solution.
SynthesisAlternative alternative(uint32_t cost, bool self_dependent = false)
{
    SynthesisAlternative a;
    a.cost = cost;
    a.self_dependent = self_dependent;
    a.equation = LogicExpr(true);
    return a;
}

std::string printed(const SynthesisSolution& solution)
{
    char* buffer = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&buffer, &size);
    solution.print(stream);
    // Closing comes before reading: open_memstream sets the buffer and size only on a flush or
    // close. The buffer then belongs to the caller, who frees it once the text is copied.
    fclose(stream);
    std::string text(buffer, size);
    free(buffer);
    return text;
}

}  // namespace

TEST(SynthesisAlternatives, OrderIsCostThenSelfDependent)
{
    std::vector<SynthesisAlternative> list;
    list.push_back(alternative(5, false));
    list.push_back(alternative(5, true));
    list.push_back(alternative(4, false));
    // The self-dependent alternative of cost 5 goes in last, so a stable sort by cost alone would
    // leave it last and fail the check on list[1].
    std::stable_sort(list.begin(), list.end(), alternative_less);
    EXPECT_EQ(list[0].cost, 4u);
    EXPECT_TRUE(list[1].self_dependent);
    EXPECT_FALSE(list[2].self_dependent);
    EXPECT_FALSE(alternative_less(list[2], list[2]));
}

TEST(SynthesisAlternatives, TrimKeepsTiesWithTheCutAlternative)
{
    struct Case {
        std::vector<uint32_t> costs;
        uint32_t first, last;
        size_t kept;
    } cases[] = {
        {{3, 3, 4, 5, 6, 6, 6, 7, 8, 9, 9, 9}, 4, 8, 7},
        {{3, 3, 4, 5, 6, 6, 6, 6, 6, 6, 6, 6}, 4, 8, 9},  // at most up to index last
        {{1, 2, 2, 2, 2}, 2, 4, 5},
        {{1, 2, 3}, 4, 8, 3},  // no more than `first`: untouched
        {{1, 2, 3, 4, 5}, 4, 8, 5},
    };
    const Signal signal("x", SIGNAL_OUTPUT);
    for (const Case& c : cases) {
        std::vector<SynthesisAlternative> list;
        for (uint32_t cost : c.costs)
            list.push_back(alternative(cost));
        SynthesisSolution solution(signal, {}, std::move(list), false);
        // The cut is at zero-based index `first`, and later alternatives of the same cost stay, up
        // to index `last`. In the first case index 4 has cost 6 and the ties end at index 6, so 7
        // stay.
        solution.trim_alternatives(c.first, c.last);
        EXPECT_EQ(solution.alternatives.size(), c.kept) << c.first << "," << c.last;
    }
}

TEST(SynthesisSolutions, TextAndXmlForms)
{
    Signal signal("c", SIGNAL_OUTPUT);
    Signal a("a", SIGNAL_INPUT);
    Signal b("b", SIGNAL_INPUT);
    std::vector<SynthesisAlternative> list;
    SynthesisAlternative first = alternative(2);
    first.context = {"c"};
    first.equation =
        LogicExpr::make_and({LogicExpr::make_literal("a"), LogicExpr::make_literal("b", true)});
    list.push_back(first);
    // The equation here is the constant 1, yet the text below says 3 lits: the printed count is
    // the alternative's cost.
    list.push_back(alternative(3));
    SynthesisSolution solution(signal, {&a, &b}, std::move(list), false);
    // The alternatives replace one another, so costs 2 and 3 give 2, not the sum 5.
    EXPECT_EQ(solution.total_cost(), 2u);
    EXPECT_EQ(
        printed(solution),
        "Signal c (cost 2)\nTriggers (approximation): a b\nContext: c\nEquation (2 lits): a b'"
        "\nContext:\nEquation (3 lits): 1\n");

    XmlDocument document;
    document.append_node(solution.to_xml(document));
    EXPECT_EQ(
        print_xml_document(document),
        "<solution cost=\"2\" message=\"alternative implementations of c\">\n"
        "\t<signal>c</signal>\n"
        "\t<triggers>\n\t\t<signal>a</signal>\n\t\t<signal>b</signal>\n\t</triggers>\n"
        "\t<implementation cost=\"2\">\n\t\t<context>\n\t\t\t<signal>c</signal>\n\t\t</context>\n"
        "\t\t<equation>\n\t\t\t<text>a b&apos;</text>\n\t\t</equation>\n\t</implementation>\n"
        "\t<implementation cost=\"3\">\n\t\t<context/>\n"
        "\t\t<equation>\n\t\t\t<text>1</text>\n\t\t</equation>\n\t</implementation>\n"
        "</solution>\n\n");

    SynthesisSolution untriggered(signal, {}, {alternative(0)}, false);
    EXPECT_EQ(printed(untriggered),
              "Signal c (cost 0)\nTriggers (approximation):\nContext:\nEquation (0 lits): 1\n");
}

TEST(UniqueNames, ClashesTakeTheSharedCounter)
{
    UniqueNameSet names(1);
    names.insert("x_SET");
    names.insert("y_SET");
    EXPECT_EQ(unique_name(names, "x_SET"), "x_SET1");
    EXPECT_EQ(unique_name(names, "y_SET"), "y_SET2");
    // A free name comes back unchanged and uses up no number, so the next clash gets 3, not 4.
    EXPECT_EQ(unique_name(names, "x_RESET"), "x_RESET");
    EXPECT_EQ(unique_name(names, "x_SET"), "x_SET3");
}

TEST(UniqueNames, JoinedPortNames)
{
    Signal a("a", SIGNAL_INPUT);
    Signal b("b.1", SIGNAL_INPUT);
    EXPECT_EQ(join_signal_names({}), "");
    EXPECT_EQ(join_signal_names({&a}), "a");
    // The dotted name gets a leading backslash and a trailing space, as Verilog's escaped
    // identifiers do; the space ends the name and must stay.
    EXPECT_EQ(join_signal_names({&a, &b}), "a, \\b.1 ");
}
