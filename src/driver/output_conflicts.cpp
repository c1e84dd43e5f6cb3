/*
 * Decides whether a run may use its output file name. The name is compared with the input files
 * first, and only when none matches with the files the run writes itself in the given mode and
 * options. The helpers pass on a reason as text, where an empty text means no conflict, and the
 * entry point turns a reason into an error and false. The check has to come before the output is
 * opened for writing.
 */
#include "driver/output_conflicts.h"

#include <cctype>
#include <string>
#include <vector>

#include "runtime/file_identity.h"
#include "runtime/messages.h"
#include "runtime/mode.h"
#include "runtime/run_files.h"

namespace {

// The files the run reads: the input, the gate library of -T and the
// predicate file of -F/-Fs ("-d @file").
std::vector<std::string> input_files(const ParsedCommandLine& line)
{
    std::vector<std::string> files = {line.input_file_name};
    if (!line.gate_library_file.empty())
        files.push_back(line.gate_library_file);
    const std::string& predicate = line.predicate_source;
    // A lone "@" names no file and is skipped; "@p.txt" adds "p.txt".
    if (predicate.size() > 1 && predicate[0] == '@')
        files.push_back(predicate.substr(1));
    return files;
}

// Whether a name's last component is a step file's: "kelvix<N>.g" or
// "kelvix<N>.mci".
bool is_step_file_entry(const std::string& entry)
{
    const std::string prefix = kStepFilePrefix;
    if (entry.compare(0, prefix.size(), prefix) != 0)
        return false;
    size_t i = prefix.size();
    while (i < entry.size() && std::isdigit(static_cast<unsigned char>(entry[i])))
        ++i;
    const std::string suffix = entry.substr(i);
    // At least one digit is required: "kelvix12.mci" leaves the suffix ".mci" and matches,
    // "kelvix.g" stops at the prefix and does not.
    return i > prefix.size() && (suffix == ".g" || suffix == ".mci");
}

// Why the run's own writing would take the output file; empty when it
// does not.
std::string written_by_the_run(const ParsedCommandLine& line)
{
    const std::string& out = line.output_file_name;
    const Mode mode = line.options.mode;
    const char* flag = mode == MODE_RESOLVE ? "-R" : "-T";
    if (mode == MODE_RESOLVE || mode == MODE_DECOMPOSE) {
        const char* what = mode == MODE_RESOLVE ? "resolved" : "decomposed";
        if (same_file(out, kFinalStgFile))
            return std::string(flag) + " writes the " + what + " STG there";
        if (same_file(out, kFinalPrefixFile))
            return std::string(flag) + " writes the prefix of the " + what + " STG there";
        // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is
        // kept.
        const std::string entry = out.substr(out.find_last_of('/') + 1);
        // Comparing the name with its own last component limits the conflict to the working
        // directory.
        if (line.options.verbosity >= static_cast<int32_t>(kVerboseStepStgs) &&
            is_step_file_entry(entry) && same_file(out, entry))
            return std::string(flag) + " -v" + std::to_string(kVerboseStepStgs) +
                   " writes the STG of a step there";
    }
    if (line.options.store_cnf_formula && same_file(out, kCnfDumpFile))
        return "-s writes the CNF formula there";
    return "";
}

}  // namespace

bool output_file_is_free(const ParsedCommandLine& line)
{
    const std::string& out = line.output_file_name;
    if (out.empty() || out == "cerr")
        return true;
    std::string why;
    for (const std::string& input : input_files(line))
        if (same_file(out, input))
            why = "it is an input file";
    if (why.empty())
        why = written_by_the_run(line);
    if (why.empty())
        return true;
    report_error(cannot_open_output_message(out) + ": " + why);
    return false;
}
