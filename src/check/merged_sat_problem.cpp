/*
 * Prints the messages of the merged solve loop: progress goes to standard error, apart from
 * anything on standard output, and a repeated cycle is reported as an error.
 */
#include "check/merged_sat_problem.h"

#include <cstdio>

#include "runtime/messages.h"

void print_instance_size(const SatFormula& formula)
{
    print_to_stream(stderr, "\nInstance size: cl/vars/lits=%u/%u/%u...", formula.num_clauses(),
                    formula.num_variables(), formula.num_literals());
}

void report_repeated_cycle()
{
    report_error("a cyclic configuration came back after its acyclicity constraints were added");
}

void report_cycle_constraints_added()
{
    print_to_stream(stderr,
                    "\nThe configuration contains a CYCLE, new constraints have been added");
}
