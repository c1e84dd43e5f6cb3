/*
 * Describes the command-line options as data: each row joins a flag, the form of its argument, the
 * modes that accept it and its help texts. Rows made by the macro also carry a key, a default, a
 * range and accessors for one field of Options, so code can read and write a field without naming
 * it. Three lookups find a row by flag, by name or by key, and answer null when nothing matches.
 * Help texts are kept as separate pieces because some sentences are completed by a value placed
 * between the details and the tail.
 */
#include "driver/option_table.h"

#include <cstdint>
#include <cstring>
#include <iterator>

namespace {

// One bit per mode, joined into masks that the rows store. These eight modes are the ones listed
// in the help of -a and -f; the three left out, -E, -G and -S, derive implementations.
constexpr uint32_t kSolvingModes = mode_bit(MODE_DEADLOCK) | mode_bit(MODE_REACHABILITY) |
                                   mode_bit(MODE_REACHABILITY_STG) | mode_bit(MODE_USC) |
                                   mode_bit(MODE_CSC) | mode_bit(MODE_NORMALCY) |
                                   mode_bit(MODE_RESOLVE) | mode_bit(MODE_DECOMPOSE);
// The -c row uses this mask. Both modes are also in kSolvingModes.
constexpr uint32_t kCostModes = mode_bit(MODE_RESOLVE) | mode_bit(MODE_DECOMPOSE);
// The modes in which -d has a meaning: a predicate for -F and -Fs, a gate library for -T.
constexpr uint32_t kDataModes =
    mode_bit(MODE_REACHABILITY) | mode_bit(MODE_REACHABILITY_STG) | mode_bit(MODE_DECOMPOSE);
// Built by taking modes away, unlike the other masks, so a mode added to kAllModes is included
// here without an edit. Removing -D and -F leaves the nine flags that kInclusionDetails lists.
constexpr uint32_t kInclusionModes =
    kAllModes & ~mode_bit(MODE_DEADLOCK) & ~mode_bit(MODE_REACHABILITY);
// The modes that define numbered methods, as kMethodDetails lists them; -D numbers its methods
// differently from the other three.
constexpr uint32_t kMethodModes =
    mode_bit(MODE_DEADLOCK) | mode_bit(MODE_USC) | mode_bit(MODE_CSC) | mode_bit(MODE_NORMALCY);

// Texts of the help's option list: the line of both helps, then the details
// of the full help.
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

// An unsuitable mode is ignored here, while -a and -f call it an error; keep that wording in step
// with how the option is handled.
constexpr const char kConfigurationsDetails[] =
    "\n  The numbering of events starts from 1."
    "\n  This option is available in the following modes:"
    "\n  -C, -D, -F, -Fs, -N, -U; it is silently ignored in any other mode.";

constexpr const char kAllLine[] = "\n  -a[N] - Compute all solutions (might be slow).";

// The flag list is written by hand and nothing derives it from a mask. It names the same eight
// modes as kSolvingModes, so a change to one needs the same change in the other.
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

// The condition is the kind of input, not the mode, so a mode mask cannot express it.
constexpr const char kBackwardDetails[] =
    "\n  Additional constraints are genereted, conveying that no two"
    "\n  mp-events in the preset of any mp-conditon can belong to the"
    "\n  same mp-configuration. These constraints are redundant, but"
    "\n  can in certain cases improve the performance."
    "\n  This option is silently ignored if the input file is not a merged process.";

constexpr const char kCostLine[] =
    "\n  -c[s|l|COEFF=EXPR] - Specifies the coefficients for the cost function.";

// Ends in the middle of a line, after "csc=": the row's help_value supplies the expressions and
// kCostTail closes the sentence. The short form for lock works because pairs of old signals cancel
// in the difference, leaving only pairs with the new signal. If that signal is not locked with 3
// inputs and 2 outputs, the difference is 2*3 + 4*2 = 14.
constexpr const char kCostDetails[] =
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

// Starts with the full stop that ends the list of default expressions, so it makes sense only
// after kCostDetails and the inserted value.
constexpr const char kCostTail[] =
    "."
    "\n  If -cs or -cl is specified then pre-defined mode-dependent expressions are"
    "\n  used, which heuristically minimise the number of signals/literals."
    "\n  If several -c options are specified, they are processed from left to right.";

constexpr const char kDataLine[] = "\n  -d string - Specifies additional mode-dependent data.";

// One flag serves two purposes: a predicate, given directly or through @filename, for -F and -Fs,
// but a plain file name for -T. The modes named here must match kDataModes.
constexpr const char kDataDetails[] =
    "\n  This option is available in the following modes:"
    "\n    -F[s] (extended reachability analysis) - the string must either"
    "\n       contain a VELIQ proterty the target state should satisfy or be of"
    "\n       the form @filename to name the file containing a VELIQ proterty."
    "\n    -T (logic decomposition and technology mapping) - the string must"
    "\n       name the file containing a gate library in the GENLIB format."
    "\n       Without -d, -T uses the built-in library: its cells are installed"
    "\n       beside kelvix in kelvix_cells.genlib, with Verilog models of them"
    "\n       in kelvix_cells.v."
    "\n  It is an error to specify this option in any other mode.";

constexpr const char kMinCostLine[] =
    "\n  -f - Looking for a solution minimising the cost function (might be slow).";

// The exclusion of -a is stated here and again in kAllDetails, so the two texts have to be edited
// together.
constexpr const char kMinCostDetails[] =
    "\n  Usually this means that the sum of the lengths of the traces"
    "\n  is minimised, though the criterion is different in the"
    "\n  normalcy (-N) and encoding conflict resolution (-R) modes."
    "\n  This option is available in the following modes:"
    "\n  -C, -D, -F, -Fs, -N, -R, -T, -U. It is an error to specify this"
    "\n  option in any other mode. This option must not be specified"
    "\n  together with the -a option.";

constexpr const char kEffortLine[] =
    "\n  -e[N] - Bounds the effort of proving each step's cost minimal (-f).";

// N counts millions: -e5 allows 5 million propagations for a step's search and up to 5 million
// more for finding helpful clauses. The text stops after "-e" so that the default can follow it
// directly.
constexpr const char kEffortDetails[] =
    "\n  Each step of the minimum-cost search stops proving its lower bound once"
    "\n  the SAT solver has made N million propagations in that step's search"
    "\n  (and at most as many again finding the clauses that help it),"
    "\n  and takes the cheapest transformation found; its cost line then gives"
    "\n  the bound proved, e.g. \"cost: 36312 (lower bound 35256) = ...\"."
    "\n  The bound counts the solver's work, not time, so a run gives the same"
    "\n  result on any machine. -e and -e0 remove the bound."
    "\n  This option is valid only in the encoding conflict resolution (-R)"
    "\n  and logic decomposition and technology mapping (-T) modes."
    "\n  It is an error to specify this option in any other mode."
    "\n  The default is -e";

constexpr const char kRunEffortLine[] =
    "\n  -u[N] - Bounds the effort of the searches of a whole -f run.";

// Unlike -e, this total runs across steps and includes the work on helpful clauses. With -e5 -u20,
// four steps that each use 5 million propagations reach the total, and the fifth takes the first
// transformation it finds. This text too ends where the default belongs.
constexpr const char kRunEffortDetails[] =
    "\n  Once the SAT solver has made N million propagations in the searches of"
    "\n  all the steps so far (and in finding the clauses that help them), each"
    "\n  further step takes the first transformation it finds, and its cost line"
    "\n  gives the bound proved. Each step's own bound (-e) holds too. The"
    "\n  bound counts the solver's work, not time, so a run gives the same"
    "\n  result on any machine. -u and -u0 remove the bound."
    "\n  This option is valid only in the encoding conflict resolution (-R)"
    "\n  and logic decomposition and technology mapping (-T) modes."
    "\n  It is an error to specify this option in any other mode."
    "\n  The default is -u";

constexpr const char kGatesLine[] =
    "\n  -g[[!][N]] - Specifies gates/latches used for logic decomposition.";

// Feedback is not counted, so a latch with two inputs and a feedback input still passes -g2,
// although it has three inputs in all.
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

// There are three cases, not two: + and - force the choice, while leaving the option out lets the
// prefix decide.
constexpr const char kInclusionDetails[] =
    "\n  Inclusion constraints usually speed up the computation,"
    "\n  but might lead to incorrect results for non-conflict-free"
    "\n  prefixes. If this option is not specified, inclusion"
    "\n  constraints are generated iff the prefix is conflict-free."
    "\n  This option is available in the following modes:"
    "\n  -C, -E, -Fs, -G, -N, -R, -S, -T, -U. It is an error to specify"
    "\n  this option in any other mode.";

constexpr const char kMethodLine[] = "\n  -mN - Using method N (1-9).";

// The help line allows 1 to 9 as syntax, but each listed mode defines only methods 1 and 2. The
// default depends on the mode, 2 for -D and 1 for the rest, so a single fixed number could not
// state it.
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

// Giving -r also changes the cost function: as kCostDetails says, lock is then the value for the
// modified STG, not the difference from the original.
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

// The default goes between this text and kWaitTail. A default of 1 would read "The default is -w1,
// and -w is equivalent to -w3."
constexpr const char kWaitDetails[] =
    "\n  The possible values of N:"
    "\n    0 - do not wait for user input, exit immediately"
    "\n    1 - wait for user input only if there are errors"
    "\n    2 - wait for user input only if there are errors or warnings"
    "\n    3 - always wait for user input"
    "\n  The default is -w";

constexpr const char kWaitTail[] =
    ", and -w is equivalent to -w3."
    "\n  This option is available in all modes.";

constexpr const char kSaveLine[] = "\n  -x - Saves the results in kelvix.xml.";

constexpr const char kSaveDetails[] = "\n  This option is available in all modes.";

// No help texts.
constexpr const char* kNoneLine = nullptr;
// The macro builds both names from one word, so a row without help needs this pair to exist under
// the word None.
constexpr const char kNoneDetails[] = "";

// Makes one row from one field of Options. The field name becomes the key text and the member used
// by both accessors, so renaming a field also changes its key. The help word is pasted into two
// constant names: Wait gives kWaitLine and kWaitDetails. Values pass through int32_t whatever the
// field's type, and set only casts, so the caller must check low and high first. Extra arguments
// fill later members, such as help_tail, and must follow their declaration order. Each row brings
// its own trailing comma.
#define KX_OPTION_ROW(field, type, fallback_value, low_value, high_value, flag_char, form_name, \
                      mode_bits, help, ...)                                                     \
    {.key = #field,                                                                             \
     .get = [](const Options& o) { return static_cast<int32_t>(o.field); },                     \
     .set = [](Options& o, int32_t v) { o.field = static_cast<type>(v); },                      \
     .fallback = static_cast<int32_t>(fallback_value),                                          \
     .low = low_value,                                                                          \
     .high = high_value,                                                                        \
     .flag = flag_char,                                                                         \
     .form = OptionForm::form_name,                                                             \
     .modes = mode_bits,                                                                        \
     .help_line = k##help##Line,                                                                \
     .help_details = k##help##Details,                                                          \
     __VA_ARGS__},

}  // namespace

// The rows of the option list, then the flags without a field.
const OptionRow kOptionRows[] = {
    KX_OPTIONS(KX_OPTION_ROW){.flag = 'c',
                              .form = OptionForm::kCost,
                              .modes = kCostModes,
                              .help_line = kCostLine,
                              .help_details = kCostDetails,
                              .help_value = HelpValue::kCostExpressions,
                              .help_tail = kCostTail},
    {.flag = 'd',
     .form = OptionForm::kData,
     .modes = kDataModes,
     .help_line = kDataLine,
     .help_details = kDataDetails},
    // In the help only: the parser rejects it.
    {.flag = 'x', .help_line = kSaveLine, .help_details = kSaveDetails},
};

#undef KX_OPTION_ROW

// Taken from the array itself, so it follows when rows are added or removed.
const size_t kOptionRowCount = std::size(kOptionRows);

// Matches a single character, with upper and lower case distinct. Zero is refused first, because
// it would otherwise match a row that leaves its flag unset. Rows of form kNone are passed over
// even when their flag matches, so a flag listed only for the help is answered like an unknown
// one.
const OptionRow* find_option_row(char flag)
{
    if (flag == '\0')
        return nullptr;
    for (const OptionRow& row : kOptionRows) {
        if (row.flag == flag && row.form != OptionForm::kNone)
            return &row;
    }
    return nullptr;
}

// Only the macro's extra arguments can set a name, so the rows for -c, -d and -x are never found
// here. The null test has to come before strcmp, which needs two real strings. The whole name must
// match.
const OptionRow* find_named_option_row(const char* name)
{
    for (const OptionRow& row : kOptionRows) {
        if (row.name && strcmp(row.name, name) == 0)
            return &row;
    }
    return nullptr;
}

// The key is the exact spelling of the field in Options, as the macro wrote it. Rows written out
// by hand have no field and so no key; they are skipped, and a caller that gets a row can use its
// get and set.
const OptionRow* find_key_row(const char* key)
{
    for (const OptionRow& row : kOptionRows) {
        if (row.key && strcmp(row.key, key) == 0)
            return &row;
    }
    return nullptr;
}
