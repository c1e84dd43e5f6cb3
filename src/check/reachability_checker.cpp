#include "check/reachability_checker.h"

#include "check/result_output.h"
#include "runtime/option_keys.h"
#include "runtime/verbosity.h"

OptionMap reachability_base_options(OptionMap options)
{
    auto found = options.find(kOptInclusionConstraints);
    int32_t inclusion = found == options.end() ? 0 : found->value;
    if (inclusion == -1)
        inclusion = 0;
    options.set(kOptMethod, 0);
    options.set(kOptInclusionConstraints, inclusion);
    return options;
}

OptionMap reachability_options_without_dummies(OptionMap options)
{
    options.set(kOptNoMaxDummies, 0);
    options.set(kOptEnableViaDummies, 0);
    return options;
}

void print_predicate_at_verbosity(const char* label, const VeliqExpr& predicate, const char* end)
{
    if (g_verbosity < 3)
        return;
    std::string text = veliq_expr_to_string(predicate);
    fputs(label, stderr);
    fputs(text.c_str(), stderr);
    fputs(end, stderr);
    fflush(stderr);
}

namespace {

template <class Checker, class Model>
std::unique_ptr<Checker> construct_reading(Model& model, OptionMap options)
{
    auto checker = std::make_unique<Checker>(model, std::move(options));
    checker->read_predicate();
    return checker;
}

}  // namespace

std::unique_ptr<PnPrefixReachabilityChecker> construct_pn_prefix_reachability_checker(
    PnPrefix& prefix, OptionMap options)
{
    return construct_reading<PnPrefixReachabilityChecker>(
        prefix, reachability_options_without_dummies(std::move(options)));
}

std::unique_ptr<StgReachabilityChecker> construct_stg_reachability_checker(StgPrefix& prefix,
                                                                           OptionMap options)
{
    return construct_reading<StgReachabilityChecker>(
        prefix, reachability_options_without_dummies(std::move(options)));
}

std::unique_ptr<StgReachabilityChecker> construct_stg_dummy_reachability_checker(StgPrefix& prefix,
                                                                                 OptionMap options)
{
    return construct_reading<StgReachabilityChecker>(prefix, std::move(options));
}

std::unique_ptr<PnMergedReachabilityChecker> construct_pn_merged_reachability_checker(
    PnMergedProcess& process, OptionMap options)
{
    return construct_reading<PnMergedReachabilityChecker>(
        process, reachability_options_without_dummies(std::move(options)));
}

void report_reachability_verdict(SatProblem& task)
{
    write_check_result(task, kReachableFoundText, kReachableNoneText);
}

void report_stg_reachability_verdict(SatProblem& task)
{
    write_check_result(task, kReachableFoundText, kReachableNoneText);
}
