#pragma once
// `-C`: two reachable states with equal codes and different excited output
// and internal signals; a solution names the signal of the conflict.
#include <cstdint>
#include <memory>
#include <string>

#include "check/encoding_conflict_checker.h"

inline constexpr const char* kCscFoundText = "CSC conflict has been detected";
inline constexpr const char* kCscNoneText = "there are no CSC conflicts";

class CscConflictSolution : public Solution {
public:
    explicit CscConflictSolution(bool output_configurations) : Solution(output_configurations) {}

    ~CscConflictSolution() override = default;
    // The traces; on the console "\nConflict for signal " and the name.
    void print(FILE* stream) const override;
    // The solution element with "signal" and "message".
    XmlNode* to_xml(XmlDocument& document) const override;

    std::string signal_name;
};

class CscChecker : public EncodingConflictChecker {
public:
    CscChecker(StgPrefix& prefix, const Options& options);
    ~CscChecker() override;

    XmlNode* make_xml_result(XmlDocument& document) override;
    // Method 1: C1 is a subset of C2; else C1 and C2 are comparable.
    void encode_code_relation(uint32_t first_block, uint32_t second_block, int32_t group) override;
    void record_solution() override;
    bool is_conflict_pair(const EventSet& c1, const EventSet& c2) override;
    // The excitation vectors differ.
    void encode_all_items_difference(int32_t group) override;
    void solutions_from_cores() override;

    // The verdict and solutions to the result destination.
    void report_verdict(const std::string& output_file_name);

protected:
    CscChecker(StgPrefix& prefix, const Options& resolved, Unreported);
    std::unique_ptr<CodeConflictProblem> make_screen_task() override;
};

std::unique_ptr<CscChecker> construct_csc_checker(StgPrefix& prefix, Options options);
