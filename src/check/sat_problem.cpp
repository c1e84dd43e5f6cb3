/*
 * Gives tasks their default search steps, mostly by forwarding to the one search object, which
 * calls back into the task through its hooks. A run takes one of three regimes, and the
 * minimum-cost one needs a first solution before it can descend.
 */
#include "check/sat_problem.h"

#include "runtime/exit_status.h"
#include "runtime/options.h"

SatProblem::SatProblem(const Options& options_in) : search_(options_in, *this), options_(options_in)
{
}

SatProblem::~SatProblem() = default;

bool SatProblem::run()
{
    // Enumeration wins when both options are set; the cost is then never minimised.
    if (options_.all_solutions != 0)
        return enumerate_all_solutions();
    if (options_.min_cost)
        return min_cost_search();
    return solve_once();
}

void SatProblem::print_solver_statistics(FILE* stream)
{
    fputs("\n", stream);
    search_.formula().print_statistics(stream);
}

void SatProblem::encode_code_relation(uint32_t, uint32_t, int32_t) {}

void SatProblem::record_solution()
{
    auto solution = std::make_unique<Solution>(options_.output_configurations);
    list_solution_traces(*solution);
    search_.solutions().add(std::move(solution));
}

LiteralVector SatProblem::encode_cost(int32_t)
{
    return LiteralVector();
}

bool SatProblem::solve_once()
{
    return search_.one();
}

bool SatProblem::enumerate_all_solutions()
{
    return search_.all();
}

void SatProblem::min_cost_step(LiteralVector& cost_bits, BitVector& cost_value)
{
    // The step below removes the last solution and reads the last model, so it may follow only a
    // successful solve.
    if (!solve_once() || run_stopped())
        return;
    search_.step_from_model(cost_bits, cost_value);
}

bool SatProblem::solve_for_search()
{
    return search_.formula().solve();
}

bool SatProblem::min_cost_search()
{
    LiteralVector cost_bits;
    BitVector cost_value;
    min_cost_step(cost_bits, cost_value);
    return search_.min_cost(cost_bits, cost_value);
}
