/*
 * Builds the reachability checkers for prefixes and merged processes and reports their verdict.
 * Each construct function adjusts its own copy of the options, creates the checker and has it read
 * the property before handing it over. The other functions prepare options and print the
 * predicate.
 */
#include "check/reachability_checker.h"

#include "check/result_output.h"
#include "runtime/options.h"
#include "runtime/verbosity.h"

Options reachability_base_options(Options options)
{
    // Only the value -1 is replaced; an explicit setting is kept. The method, in contrast, is
    // overwritten whatever was asked for.
    if (options.inclusion_constraints == -1)
        options.inclusion_constraints = 0;
    options.method = 0;
    return options;
}

Options reachability_options_without_dummies(Options options)
{
    options.no_max_dummies = false;
    options.enable_via_dummies = false;
    return options;
}

void print_predicate_at_verbosity(const char* label, const VeliqExpr& predicate, const char* end)
{
    // The text is built inside the callable, so whether that work is done at all is left to
    // print_verbose.
    print_verbose(3, [&] { return label + veliq_expr_to_string(predicate) + end; });
}

namespace {

// The predicate is read here so that no caller receives a checker on which read_predicate has not
// yet been called.
template <class Checker, class Model>
std::unique_ptr<Checker> construct_reading(Model& model, Options options,
                                           const std::string& property)
{
    auto checker = std::make_unique<Checker>(model, std::move(options));
    checker->read_predicate(property);
    return checker;
}

}  // namespace

std::unique_ptr<PnPrefixReachabilityChecker> construct_pn_prefix_reachability_checker(
    PnPrefix& prefix, Options options, const std::string& property)
{
    return construct_reading<PnPrefixReachabilityChecker>(
        prefix, reachability_options_without_dummies(std::move(options)), property);
}

std::unique_ptr<StgReachabilityChecker> construct_stg_reachability_checker(
    StgPrefix& prefix, Options options, const std::string& property)
{
    return construct_reading<StgReachabilityChecker>(
        prefix, reachability_options_without_dummies(std::move(options)), property);
}

// Unlike the other constructors, this one passes no_max_dummies and enable_via_dummies through
// unchanged, so the caller's dummy settings take effect.
std::unique_ptr<StgReachabilityChecker> construct_stg_dummy_reachability_checker(
    StgPrefix& prefix, Options options, const std::string& property)
{
    return construct_reading<StgReachabilityChecker>(prefix, std::move(options), property);
}

std::unique_ptr<PnMergedReachabilityChecker> construct_pn_merged_reachability_checker(
    PnMergedProcess& process, Options options, const std::string& property)
{
    return construct_reading<PnMergedReachabilityChecker>(
        process, reachability_options_without_dummies(std::move(options)), property);
}

void report_reachability_verdict(SatProblem& task, const std::string& output_file_name)
{
    write_check_result(task, output_file_name, kReachableFoundText, kReachableNoneText);
}
