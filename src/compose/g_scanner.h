#pragma once
// Table-driven scanner of the .g text format whose rule actions build the
// STG directly. Its start conditions (G_HEADER, G_SIGNAL_LIST, G_GRAPH,
// G_ARC_LINE, G_CONSTRAINT, G_MARKING) are the scan states.
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#if !defined(yyFlexLexerOnce)
#undef yyFlexLexer
#define yyFlexLexer gfFlexLexer
#include <FlexLexer.h>
#endif

#include "compose/name_table.h"
#include "model/stg_net.h"

class GFileScanner : public gfFlexLexer {
public:
    // `expected_bytes`, when not 0, is about the size of the text: it sizes
    // the table of names.
    GFileScanner(std::istream& input, std::string file_name, StgNet& net,
                 size_t expected_bytes = 0);

    // Scans to ".end" (0), or to the first error or the end of input (1,
    // after the error is reported).
    int yylex() override;

    // The place "<t1,t2>", made when it does not exist yet; null when it does.
    StgPlace* implicit_place_between(StgTransition* t1, StgTransition* t2);

    // Enters the arcs read into the presets and postsets, each list
    // allocated at its size; called once, after a scan that returned 0.
    void connect_arcs();

protected:
    // A read failure ends the input after "cannot read" is reported.
    int LexerInput(char* buffer, int size) override;
    void LexerError(const char* message) override;

private:
    // Rule actions; false after an error has been reported.
    bool declare_signal(std::string_view name);
    void start_graph_line(std::string_view text);
    bool add_arc_to(std::string_view text);
    bool marking_entry(const char* text, size_t length);
    void warn(const std::string& message);

    // A transition when the text before its first sign names a signal,
    // otherwise a place; made on first use.
    struct Node {
        StgTransition* transition = nullptr;
        StgPlace* place = nullptr;
        const std::string& name() const { return transition ? transition->name : place->name; }
    };
    Node resolve_node(std::string_view text);
    StgPlace* find_place(std::string_view name, uint32_t hash) const;
    StgTransition* find_transition(std::string_view name, uint32_t hash) const;
    StgPlace* new_place(std::string_view name, uint32_t hash);

    unsigned line() const { return static_cast<unsigned>(lineno()); }

    // An arc by the indices its place and transition have while scanning.
    struct Arc {
        uint32_t place;
        uint32_t transition;
    };

    // The last node and signal looked up under each of a few hash values:
    // names recur within a few lines, so most lookups end here instead of
    // in the large tables.
    // The slots are a power of two, by the expected size of the text: few
    // for small or unknown texts (dorunt reads thousands of small ones).
    struct RecentNode {
        uint32_t hash = 0;
        Node node;
    };
    struct RecentSignal {
        uint32_t hash = 0;
        Signal* signal = nullptr;
    };
    Signal* find_signal(std::string_view name);

    std::string file_name_;
    StgNet& net_;
    std::vector<RecentNode> recent_nodes_;
    std::vector<RecentSignal> recent_signals_;
    uint32_t recent_mask_;
    RecordsByName<Signal> signals_by_name_;
    // Places and transitions in one table: 1 + twice a record's index, plus
    // 1 for a place.
    NameSlots<uint32_t> nodes_by_name_;
    std::vector<Arc> consuming_arcs_;  // place to transition
    std::vector<Arc> producing_arcs_;  // transition to place
    std::string implicit_name_;        // scratch for implicit_place_between

    // State of the scan.
    bool started_ = false;
    bool read_failed_ = false;
    SignalKind declared_kind_ = SIGNAL_INPUT;
    Node source_;  // first node of the current graph line
    std::string collected_;
};
