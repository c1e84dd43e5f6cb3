#include "driver/help.h"

#include <cstdio>

#include "model/cost_expression.h"
#include "runtime/option_keys.h"

namespace {

constexpr const char kVersion[] = "1.0 of " __DATE__;

void put(const char* text)
{
    fputs(text, stdout);
}

// One option: its line in both helps; in the full help its details and a
// line break after them.
void option(bool brief, const char* line, const char* details)
{
    put(line);
    if (!brief) {
        put(details);
        put("\n");
    }
}

// Texts of both helps and of the full help only.
constexpr const char kUsage[] =
    "\n"
    "\nUsage:"
    "\n\tkelvix [-h]"
    "\nor"
    "\n\tkelvix mode [options] inputfilename [outputfilename]";

constexpr const char kOutputNote[] =
    "\n"
    "\nIf outputfilename is omitted then stdout is used."
    "\n"
    "\nIf -h is specified then full help is printed. If no"
    "\ncommand-line parameters are given then brief help is printed.";

constexpr const char kModesReachability[] =
    "\n"
    "\nModes:"
    "\n  Reachability-like properties checking modes:"
    "\n    -D    Deadlock checking."
    "\n    -F    Find a reachable marking satisfying a given VELIQ predicate."
    "\n    -Fs   Find a reachable STG state satisfying a given VELIQ predicate.";

constexpr const char kModesFs[] =
    "\n    The differences from -F are:"
    "\n    * only configurations without maximal dummy events are explored;"
    "\n    * VELIQ operators referring to STG signals become available;"
    "\n    * the semantics of VELIQ operator '@' checking the enabledness status"
    "\n      of an event/transition/signal changes: in addition to the usual Petri"
    "\n      net enabledness, an entity can be enabled via a sequence of dummies.";

constexpr const char kModesOther[] =
    "\n  Encoding conflicts detection and resolution modes:"
    "\n    -C    CSC conflict detection."
    "\n    -N    Normalcy property checking mode."
    "\n    -R    Resolve encoding conflicts."
    "\n    -U    USC conflict detection."
    "\n  Synthesis modes:"
    "\n    -E    Derive complex-gate implementation."
    "\n    -G    Derive gC-elements implementation."
    "\n    -S    Derive standard-C implementation."
    "\n    -T    Logic decomposition and technology mapping (experimental).";

constexpr const char kModesNotesHead[] =
    "\nAt most one the listed modes may be specified."
    "\n"
    "\nFor the modes -C, -E, -Fs, -G, -N, -R, -S, -T, -U the"
    "\nfile inputfilename must be an STG unfolding. If the"
    "\nlegacy *.mci format is used then transition names must"
    "\ncarry information about the corresponding signal; the"
    "\nformat is [prefix.]identifier[+|-][/number], where prefix is"
    "\neither of O,I,i,d (for outputs, internal signals, inputs and"
    "\ndummies, respectively, and no prefix is equivalent to ";

constexpr const char kModesNotesTail[] =
    "),"
    "\ne.g. O.x-/1, I.csc+/1, i.a-, d.dum/1, t1. This format is"
    "\nproduced by the HOLVAR tool. Alternatively, HOLVAR can produce new"
    "\nPNML-based format *.pnml or *.pnml.gz, which stores this"
    "\nin a more elegant way information, and also fixes other issues."
    "\nThe original STG must be consistent. Moreover, it should"
    "\nsatisfy the CSC property for any of the synthesis modes (-E, -G, -S, -T)."
    "\n"
    "\nThe normalcy property should hold to avoid inverters on gates' inputs."
    "\nNormalcy violation can be caused by the following factors:"
    "\n  - An event have triggers with different signs. If this is"
    "\n    the case, kelvix prints a trace leading to that event."
    "\n  - An instance of a signal transition has triggers with the"
    "\n    same sign (which means that the signal cannot be n-normal),"
    "\n    while another instance of this signal has triggers with"
    "\n    the opposite sign (i.e. the signal cannot be p-normal)."
    "\n    If this is the case, kelvix prints two traces"
    "\n    leading to these instances."
    "\n  - There is a CSC conflict. If this is the case, kelvix prints"
    "\n    results similar to the -C mode."
    "\n  - Nothing above. Then kelvix makes hypothesis about the"
    "\n    normalcy type of each signal, based on the signs of the triggers."
    "\n    Then it tries to disprove the made hypothesis, and if it is"
    "\n    possible, kelvix prints three traces: one to show the"
    "\n    event for which a hypothesis was made, and the other two to"
    "\n    show the violation of normalcy by definition.";

constexpr const char kRestrictLine[] = "\n  -! - Disable branching on auxiliary variables.";

constexpr const char kRestrictDetails[] =
    "\n  Some of the variables in the formula might be functions of"
    "\n  other variables, so it is possible not to branch on them"
    "\n  without affecting the correctness. This, however, has mixed"
    "\n  effect on performance. You can try this option if you feel lucky."
    "\n  This option is available in all modes.";

constexpr const char kSolverLine[] = "\n  -$N - Switch to SAT solver N (0-1).";

constexpr const char kSolverDetails[] =
    "\n  Currently two solvers, zChaff (N=0) and MiniSat (N=1) are"
    "\n  supported. The default is chosen heuristically, depending on the mode."
    "\n  This option is available in all modes.";

constexpr const char kConfigurationsLine[] = "\n  -@ - Output configurations rather than traces.";

constexpr const char kConfigurationsDetails[] =
    "\n  The numbering of events starts from 1."
    "\n  This option is available in the following modes:"
    "\n  -C, -D, -F, -Fs, -N, -U; it is silently ignored in any other mode.";

constexpr const char kAllLine[] = "\n  -a[N] - Compute all solutions (might be slow).";

constexpr const char kAllDetails[] =
    "\n  The search does not stop after the first encountered solution,"
    "\n  but continues until all solutions are computed. Since the"
    "\n  number of solutions can be exponential in the size of the input,"
    "\n  the search may take a lot of time and memory. Optionally, the"
    "\n  number of computed solutions can be restricted to N>0. Note that N"
    "\n  is just an approximate value, the actual number of computed"
    "\n  solutions can slightly differ from N."
    "\n  This option is available in the following modes:"
    "\n  -C, -D, -F, -Fs, -N, -R, -T, -U. It is an error to specify this"
    "\n  option in any other mode. This option must not be specified"
    "\n  together with the -f option.";

constexpr const char kBackwardLine[] = "\n  -b - Generate backward conflict constraints.";

constexpr const char kBackwardDetails[] =
    "\n  Additional constraints are genereted, conveying that no two"
    "\n  mp-events in the preset of any mp-conditon can belong to the"
    "\n  same mp-configuration. These constraints are redundant, but"
    "\n  can in certain cases improve the performance."
    "\n  This option is silently ignored if the input file is not a merged process.";

constexpr const char kCostLine[] =
    "\n  -c[s|l|COEFF=EXPR] - Specifies the coefficients for the cost function.";

constexpr const char kCostDetailsHead[] =
    "\n  This option is valid only in the encoding conflict resolution (-R) and"
    "\n  logic decomposition and technology mapping (-T) modes and it is silently"
    "\n  ignored unless also the -f option is specified."
    "\n  This option specifies the coefficiens for the function computing the"
    "\n  cost of the transformation (signal insertion or concurrency reduction)"
    "\n  on each step of the encoding conflict resolution or logic decomposition."
    "\n  This function is a weighted sum of the following components (with the"
    "\n  corresponding COEFF):"
    "\n    csc:  the number of unresolved CSC cores"
    "\n    usc:  the number of unresolved USC cores"
    "\n    del:  the number of delayed transitions"
    "\n    trig: the number of triggers of output and internal transitions"
    "\n    seq:  the number of sequential insertions (or |U| if a concurrency"
    "\n          reduction U-n->t was applied)"
    "\n    conc: the number of concurrent insertions"
    "\n    lock: the number computed by adding up the following numbers for each"
    "\n          pair (a,b) of non-locked signals in the modified STG:"
    "\n                  1 if both a and b are inputs;"
    "\n                  2 if one of a, b is an input;"
    "\n                  4 if both a and b are output or internal signals;"
    "\n          if the option -r is not used (i.e. concurrency reductions are not"
    "\n          allowed) then the difference between the values for the modified"
    "\n          and the original STGs is used instead, which coincides with 2*I+4*O,"
    "\n          where I is the numbers of inputs and O is the numbers of output or"
    "\n          intermal signals which are not locked with the newly inserted signal."
    "\n  The defining expressions EXPR for coefficients can use integer constants,"
    "\n  the operations +, -, *, /, %, and the following macros referring to the STG:"
    "\n    #i - the number of input signals"
    "\n    #o - the number of output signals"
    "\n    #I - the number of internal signals"
    "\n    #d - the number of dummies"
    "\n    #s - the total number of signals (excluding dummies)"
    "\n    #p - the number of places"
    "\n    #t - the number of transitions"
    "\n  They must evaluate to non-negative integers; the default expressions are:"
    "\n      csc=";

constexpr const char kCostDetailsTail[] =
    "\n  If -cs or -cl is specified then pre-defined mode-dependent expressions are"
    "\n  used, which heuristically minimise the number of signals/literals."
    "\n  If several -c options are specified, they are processed from left to right.";

constexpr const char kDataLine[] = "\n  -d string - Specifies additional mode-dependent data.";

constexpr const char kDataDetails[] =
    "\n  This option is available in the following modes:"
    "\n    -F[s] (extended reachability analysis) - the string must either"
    "\n       contain a VELIQ proterty the target state should satisfy or be of"
    "\n       the form @filename to name the file containing a VELIQ proterty."
    "\n    -T (logic decomposition and technology mapping) - the string must"
    "\n       name the file containing a gate library in the GENLIB format."
    "\n  It is an error to specify this option in any other mode.";

constexpr const char kMinCostLine[] =
    "\n  -f - Looking for a solution minimising the cost function (might be slow).";

constexpr const char kMinCostDetails[] =
    "\n  Usually this means that the sum of the lengths of the traces"
    "\n  is minimised, though the criterion is different in the"
    "\n  normalcy (-N) and encoding conflict resolution (-R) modes."
    "\n  This option is available in the following modes:"
    "\n  -C, -D, -F, -Fs, -N, -R, -T, -U. It is an error to specify this"
    "\n  option in any other mode. This option must not be specified"
    "\n  together with the -a option.";

constexpr const char kGatesLine[] =
    "\n  -g[[!][N]] - Specifies gates/latches used for logic decomposition.";

constexpr const char kGatesDetails[] =
    "\n  This option restricts the class of gates/latches which can be used in"
    "\n  the main loop of the decomposition algorithm as follows: `!' disables"
    "\n  using latches, and N>1 is the maximal allowed number of gate/latch"
    "\n  inputs (not counting the feedback for latches). The other"
    "\n  gates/latches in the library still may be used during the technology"
    "\n  mapping phase. For example, -g! disables the use of latches but allows"
    "\n  all the combinational gates from the library, -g2 allows to use only"
    "\n  combinational gates and latches with up to two inputs (plus the feedback"
    "\n  input for latches), and -g!2 combines the effect of -g! and -g2, i.e."
    "\n  it allows to use only combinational gates with up to two inputs."
    "\n  This option is available only in the logic decomposition (-T) mode.";

constexpr const char kInclusionLine[] =
    "\n  -l[+|-] - Specifies whether to generate inclusion constraints.";

constexpr const char kInclusionDetails[] =
    "\n  Inclusion constraints usually speed up the computation,"
    "\n  but might lead to incorrect results for non-conflict-free"
    "\n  prefixes. If this option is not specified, inclusion"
    "\n  constraints are generated iff the prefix is conflict-free."
    "\n  This option is available in the following modes:"
    "\n  -C, -E, -Fs, -G, -N, -R, -S, -T, -U. It is an error to specify"
    "\n  this option in any other mode.";

constexpr const char kMethodLine[] = "\n  -mN - Using method N (1-9).";

constexpr const char kMethodDetails[] =
    "\n  For some of the modes several solving methods are implemented,"
    "\n  and this option allows one to specify which one is to be used."
    "\n  This option is available in the following modes:"
    "\n    -D (deadlock detection):"
    "\n       -m1 - use cut-offs"
    "\n       -m2 (default) - ignore cut-offs"
    "\n    -C, -N, -U (CSC/normalcy/USC checking):"
    "\n       -m1 (default) - process all signals/places together"
    "\n       -m2 - process each signal/place in turn"
    "\n  It is an error to specify this option in any other mode, or"
    "\n  to specify the method which is not defined for the current mode.";

constexpr const char kParallelLine[] =
    "\n  -pN - Controls the use of parallel (concurrent) inserions.";

constexpr const char kParallelDetails[] =
    "\n  The possible values of N:"
    "\n    0 - concurrent insertions are not allowed"
    "\n    1 - only valid concurrent insertions of the form"
    "\n        u-||n->t, where u is in ****t, are allowed"
    "\n    2 - all valid concurrent insertions are allowed"
    "\n  This option is valid only in the encoding conflict resolution (-R)"
    "\n  and logic decomposition and technology mapping (-T) modes."
    "\n  It is an error to specify this option in any other mode."
    "\n  The default is -p";

constexpr const char kReductionLine[] =
    "\n  -r - Allows to use concurrency reduction for encoding conflict resolution.";

constexpr const char kReductionDetails[] =
    "\n  This option is valid only in the encoding conflict resolution (-R) mode."
    "\n  One should be careful when using this option: the resulting STG is guaranteed"
    "\n  to be correct only if all the transitions of the STG are weakly fair. Note"
    "\n  that this assumption is not compositional: if concurrency reductions are"
    "\n  performed both in the STG and in its environment, a deadlock can be"
    "\n  introduced, even if the STG and the environment were initially weakly fair.";

constexpr const char kStoreLine[] = "\n  -s - Store the CNF formula for an external SAT solver.";

constexpr const char kStoreDetails[] = "\n  This option is available in all modes.";

constexpr const char kTrivialLine[] =
    "\n  -t - Perform logic decomposition down to the gate/latch level.";

constexpr const char kTrivialDetails[] =
    "\n  New signals are inserted until each local signal can be mapped to a single"
    "\n  gate/latch in the library (perhaps, with input and/or output inversions)."
    "\n  (If the option is not given, some of the local signals can be implemented"
    "\n  by several gates.) This option requires more time, but produces solutions"
    "\n  consistent with Petrify, so Petrify's technology mapping can be used."
    "\n  This option is valid only in the logic decomposition (-T) mode.";

constexpr const char kVerbosityLine[] =
    "\n  -vN - The verbosity level (0<=N<=9, the default is 0).";

constexpr const char kVerbosityDetails[] = "\n  This option is available in all modes.";

constexpr const char kWaitLine[] =
    "\n  -w[N] - Wait for user input before exiting (prevents the window from closing).";

constexpr const char kWaitDetailsHead[] =
    "\n  The possible values of N:"
    "\n    0 - do not wait for user input, exit immediately"
    "\n    1 - wait for user input only if there are errors"
    "\n    2 - wait for user input only if there are errors or warnings"
    "\n    3 - always wait for user input"
    "\n  The default is -w";

constexpr const char kWaitDetailsTail[] =
    ", and -w is equivalent to -w3."
    "\n  This option is available in all modes.";

constexpr const char kSaveLine[] = "\n  -x - Saves the results in kelvix.xml.";

constexpr const char kAllModes[] = "\n  This option is available in all modes.";

constexpr const char kBriefEnd[] = "\nType kelvix -h for extended help.";

// What precedes each cost expression in the full help's list.
constexpr const char* kCostSeparators[kCostExpressionCount] = {
    "", ", usc=", ", del=", ", trig=", ", seq=", ", conc=", ", lock=",
};

}  // namespace

void print_help(bool brief, const OptionMap& options)
{
    put("\nKELVIX model checking/synthesis system, version ");
    put(kVersion);
    put(".");
    put("\nIt checks and synthesises asynchronous circuits given as Signal"
        "\nTransition Graphs and Petri nets, working on unfolding prefixes and"
        "\nmerged processes.");
    put("\nIt uses the SAT solver ZChaff 2003.11.04.");
    put("\nIt uses the SAT solver MiniSat 2.2.0.");
    put("\nIt uses the SIS 1.2 logic-synthesis system.");
    put("\nIt uses the BREL solver of Boolean relations.");
    put(kUsage);
    if (!brief)
        put(kOutputNote);
    put(kModesReachability);
    if (!brief)
        put(kModesFs);
    put(kModesOther);
    if (!brief) {
        put(kModesNotesHead);
        put("\"d\"");
        put(kModesNotesTail);
    }
    put("\n\nOptions:");
    option(brief, kRestrictLine, kRestrictDetails);
    option(brief, kSolverLine, kSolverDetails);
    option(brief, kConfigurationsLine, kConfigurationsDetails);
    option(brief, kAllLine, kAllDetails);
    option(brief, kBackwardLine, kBackwardDetails);

    put(kCostLine);
    if (!brief) {
        put(kCostDetailsHead);
        for (size_t i = 0; i < kCostExpressionCount; ++i) {
            put(kCostSeparators[i]);
            put(g_cost_expressions[i].text);
        }
        put(".");
        put(kCostDetailsTail);
        put("\n");
    }

    option(brief, kDataLine, kDataDetails);
    option(brief, kMinCostLine, kMinCostDetails);
    option(brief, kGatesLine, kGatesDetails);
    option(brief, kInclusionLine, kInclusionDetails);
    option(brief, kMethodLine, kMethodDetails);

    put(kParallelLine);
    if (!brief) {
        put(kParallelDetails);
        printf("%d.\n", options.get(kOptConcurrentInsertions));
    }

    option(brief, kReductionLine, kReductionDetails);
    option(brief, kStoreLine, kStoreDetails);
    option(brief, kTrivialLine, kTrivialDetails);
    option(brief, kVerbosityLine, kVerbosityDetails);

    put(kWaitLine);
    if (!brief) {
        put(kWaitDetailsHead);
        printf("%d", options.get(kOptWaitMode));
        put(kWaitDetailsTail);
        put("\n");
    }

    put(kSaveLine);
    put(brief ? kBriefEnd : kAllModes);
    put("\n");
}
