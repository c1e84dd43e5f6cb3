// The clause records decoded against clause lists written by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "boolean/clause_records.h"

namespace clause_records_tests {

using Clause = std::vector<uint32_t>;

TEST(ClauseRecords, DecodesEachRecordOnce)
{
    struct Case {
        std::vector<int32_t> records;
        std::vector<Clause> clauses;
        uint32_t variable_bound;
        bool contradictory;
    };
    const Case cases[] = {
        {{}, {}, 0, false},
        {{1, 6}, {{6}}, 4, false},
        // The empty clause between others, and last.
        {{2, 0, 3, 0, 3, 9, 4, 17}, {{0, 3}, {}, {9, 4, 17}}, 9, true},
        {{2, 1, 2, 0}, {{1, 2}, {}}, 2, true},
        // The bound comes from the highest variable, wherever it is.
        {{1, 41, 2, 1, 2, 1, 3}, {{41}, {1, 2}, {3}}, 21, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.records.size() << " words");
        const ClauseRecords records(c.records);
        std::vector<Clause> decoded;
        for (const ClauseRecords::Clause clause : records) {
            Clause literals;
            for (Literal l : clause)
                literals.push_back(l.code);
            ASSERT_EQ(literals.size(), clause.size());
            for (uint32_t k = 0; k < clause.size(); ++k) {
                EXPECT_EQ(clause[k].code, literals[k]);
                EXPECT_EQ(clause.variable(k), literals[k] >> 1);
            }
            // A clause is found again at its offset.
            const ClauseRecords::Clause again = records.at(records.offset(clause));
            EXPECT_EQ(again.size(), clause.size());
            EXPECT_TRUE(again.size() == 0 || again[0] == clause[0]);
            decoded.push_back(literals);
        }
        EXPECT_EQ(decoded, c.clauses);
        EXPECT_EQ(records.variable_bound(), c.variable_bound);
        EXPECT_EQ(records.contradictory(), c.contradictory);
    }
}

}  // namespace clause_records_tests
