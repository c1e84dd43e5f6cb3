#pragma once
// Runs a deadlock checker and re-checks what it records.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "runtime/exit_status.h"
#include "trace_events.h"

// Runs the checker; every recorded solution is one trace that passes
// validate_solution. The sorted event indices of the solutions.
template <class Checker>
std::set<std::vector<uint32_t>> run_and_validate(Checker& checker)
{
    checker.run();
    std::set<std::vector<uint32_t>> found;
    for (const auto& solution : checker.solutions().items) {
        EXPECT_EQ(solution->traces.size(), 1u);
        EXPECT_TRUE(checker.validate_solution(*solution));
        if (!solution->traces.empty())
            found.insert(sorted_trace_events(solution->traces[0]));
    }
    EXPECT_LT(raise_exit_status(STATUS_OK), static_cast<uint32_t>(STATUS_ERROR));
    return found;
}
