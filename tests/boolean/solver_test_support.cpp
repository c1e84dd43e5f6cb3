/*
 * Gives solver tests a choice of two back ends and an independent answer found by trying every
 * assignment. Export records and clause cursors both become plain clause lists, the form the
 * exhaustive search takes. The remaining helpers run file tests in a scratch directory and read
 * back the output.
 */
#include "solver_test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <unistd.h>

#include "boolean/minisat_solver_adapter.h"
#include "boolean/zchaff_solver_adapter.h"

namespace test_support {

std::unique_ptr<SatSolver> make_solver(int kind)
{
    if (kind == 0)
        return std::make_unique<ZchaffSolverAdapter>();
    return std::make_unique<MinisatSolverAdapter>();
}

std::string solver_name(int kind)
{
    return kind == 0 ? "Zchaff" : "Minisat";
}

// Bit v of the assignment is the value of variable v, so variables must be below 64. With
// assignment 2, the negated literal of variable 0 is true. An empty clause is false.
bool clause_true(const Clause& clause, uint64_t assignment)
{
    for (Literal l : clause)
        if ((((assignment >> l.variable()) & 1u) != 0) != l.is_negated())
            return true;
    return false;
}

bool brute_force_sat(const std::vector<Clause>& clauses)
{
    // Renumber the occurring variables densely.
    std::map<uint32_t, uint32_t> index;
    for (const Clause& c : clauses)
        for (Literal l : c)
            index.emplace(l.variable(), 0);
    uint32_t n = 0;
    // Variables 3 and 40 become 0 and 1, so four assignments suffice.
    for (auto& [v, i] : index)
        i = n++;
    EXPECT_LE(n, 22u);
    std::vector<Clause> dense;
    for (const Clause& c : clauses) {
        Clause d;
        for (Literal l : c)
            d.push_back(make_literal(index[l.variable()], l.is_negated()));
        dense.push_back(d);
    }
    // An empty list gives n = 0 and one successful pass: satisfiable. An empty clause fails every
    // pass.
    for (uint64_t a = 0; a < (uint64_t{1} << n); ++a) {
        bool all = true;
        for (const Clause& c : dense)
            if (!clause_true(c, a)) {
                all = false;
                break;
            }
        if (all)
            return true;
    }
    return false;
}

std::vector<Clause> export_records(const std::vector<int32_t>& records)
{
    std::vector<Clause> clauses;
    for (size_t i = 0; i < records.size();) {
        // A record is a length, then that many literal codes; lengths 2 and 1 move i from 0 to 3
        // to 5.
        size_t n = static_cast<size_t>(records[i]);
        Clause c;
        for (size_t j = 1; j <= n; ++j)
            c.push_back(Literal(static_cast<uint32_t>(records[i + j])));
        clauses.push_back(c);
        i += 1 + n;
    }
    return clauses;
}

std::vector<Clause> cursor_clauses(SatSolver& solver)
{
    std::vector<Clause> clauses;
    std::unique_ptr<SatClauseIterator> cursor = solver.new_clause_iterator();
    for (; cursor->literals; cursor->next())
        clauses.emplace_back(cursor->literals, cursor->literals + cursor->length);
    return clauses;
}

void in_temp_directory(const std::function<void()>& body)
{
    char old_dir[PATH_MAX];
    ASSERT_NE(getcwd(old_dir, sizeof old_dir), nullptr);
    std::string pattern = (std::filesystem::temp_directory_path() / "kx_sat_XXXXXX").string();
    // mkdtemp fills in the X's in place, so pattern then names the real directory.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    ASSERT_EQ(chdir(pattern.c_str()), 0);
    body();
    ASSERT_EQ(chdir(old_dir), 0);
    std::filesystem::remove_all(pattern);
}

std::string read_file(const std::string& name)
{
    std::string text;
    FILE* f = fopen(name.c_str(), "rb");
    // The marker tells a file that cannot be opened from an empty one.
    if (!f)
        return "<missing>";
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    fclose(f);
    return text;
}

}  // namespace test_support
