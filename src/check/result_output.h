#pragma once
// Where a task's verdict and solutions go, chosen by the output file name:
// none or "cerr" is the console, a name ending in ".xml" an XML result
// document, any other name a text file.
#include <cstdio>
#include <string>

#include "check/sat_problem.h"

// To the output file named on the command line (empty: the console); an XML
// result is compressed when the name ends in ".gz".
void write_check_result(SatProblem& task, const std::string& output_file_name,
                        const char* found_text, const char* none_text);
// The same choice by an explicit name ("cerr" is the console too); an XML
// result is written plain, never compressed.
void write_results_by_name(SatProblem& task, const std::string& name, const char* found_text,
                           const char* none_text);
// Console: numbered solutions and the verdict; any other stream: "NO" or
// one "YES" block per solution.
void write_text_result(const SolutionList& solutions, FILE* stream, const char* found_text,
                       const char* none_text);
// The task's result element as the root of a document in the output file.
bool write_xml_result_file(SatProblem& task, const std::string& name);
bool string_equals_cstr(const std::string& text, const char* cstr);
