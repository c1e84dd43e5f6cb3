/*
 * Builds the PNML text of an STG prefix in one growing string that small helpers append to;
 * nothing here does file output. The net comes first, with its signals, places, transitions and
 * arcs, then the conditions and events that point back into it through `originalNode`, then the
 * arcs of the prefix. Ids are not stored but rebuilt from a record's index wherever one is
 * written, so indices must be distinct within their list and stay unchanged while the text is
 * built.
 */
#include "formats/pnml_writer.h"

namespace {

// Indexed directly by a signal's kind, as the next two tables are by initial value and by
// transition sign. The strings must stay in the order of those numeric values, because no lookup
// checks its range.
const char* const kSignalTypes[4] = {"input", "output", "internal", "dummy"};
const char* const kInitialValues[3] = {"0", "1", "?"};
const char* const kSigns[3] = {"+", "-", "~"};

// Works byte by byte, so multi-byte UTF-8 characters pass through unchanged.
void put_escaped(std::string& out, std::string_view text)
{
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
}

// The letter keeps kinds apart when their indices coincide: place 3 is p3 and condition 3 is c3.
// The result is a letter and digits, so it needs no escaping.
void put_id(std::string& out, char letter, uint32_t index)
{
    out += letter;
    out += std::to_string(index);
}

// <name><text>NAME</text></name>
void put_name(std::string& out, std::string_view name)
{
    out += "<name><text>";
    put_escaped(out, name);
    out += "</text></name>";
}

void put_arc(std::string& out, char from, uint32_t source, char to, uint32_t target)
{
    out += "\t\t<arc source=\"";
    put_id(out, from, source);
    out += "\" target=\"";
    put_id(out, to, target);
    out += "\"/>\n";
}

void put_original_net(std::string& out, const StgNet& net)
{
    out += "\t<original_net>\n\t<net id=\"stg\" type=\"STG\">\n\t<page>\n";
    for (const Signal* s : net.signals) {
        out += "\t\t<signal id=\"";
        put_id(out, 's', s->index);
        out += "\" type=\"";
        out += kSignalTypes[s->kind];
        out += "\" initialValue=\"";
        // A dummy's own initial value is not read; it gets the entry for VALUE_UNKNOWN.
        out += kInitialValues[s->kind == SIGNAL_DUMMY ? VALUE_UNKNOWN : s->initial_value];
        out += "\">";
        put_name(out, s->name);
        out += "</signal>\n";
    }
    for (const StgPlace* p : net.places) {
        out += "\t\t<place id=\"";
        put_id(out, 'p', p->index);
        out += "\">";
        put_name(out, p->name);
        // An unmarked place gets no marking element at all.
        if (p->tokens != 0) {
            out += "<initialMarking><text>";
            out += std::to_string(p->tokens);
            out += "</text></initialMarking>";
        }
        out += "</place>\n";
    }
    for (const StgTransition* t : net.transitions) {
        out += "\t\t<transition id=\"";
        put_id(out, 't', t->index);
        out += "\">";
        put_name(out, t->name);
        out += "<signal ref=\"";
        put_id(out, 's', t->signal->index);
        out += "\" sign=\"";
        out += kSigns[t->sign];
        out += "\"/></transition>\n";
    }
    // Each arc is taken from the postset of its source node, so the two loops cover both
    // directions without consulting any preset.
    for (const StgPlace* p : net.places)
        for (const StgTransition* t : p->postset)
            put_arc(out, 'p', p->index, 't', t->index);
    for (const StgTransition* t : net.transitions)
        for (const StgPlace* p : t->postset)
            put_arc(out, 't', t->index, 'p', p->index);
    out += "\t</page>\n\t</net>\n\t</original_net>\n";
}

// An event that is no cut-off adds nothing, and one in state CUTOFF_UNKNOWN adds a bare element.
// Otherwise the correspondents are listed, and an empty list still leaves a `correspondent` child
// that tells the two forms apart.
void put_cutoff(std::string& out, const CutoffInfo<StgEvent>& cutoff)
{
    if (!cutoff.is_cutoff())
        return;
    if (cutoff.state() == CUTOFF_UNKNOWN) {
        out += "<cut-off/>";
        return;
    }
    out += "<cut-off><correspondent>";
    for (const StgEvent* e : cutoff_correspondents(cutoff)) {
        out += "<ref>";
        put_id(out, 'e', e->index);
        out += "</ref>";
    }
    out += "</correspondent></cut-off>";
}

}  // namespace

std::string xml_escaped(std::string_view text)
{
    std::string out;
    put_escaped(out, text);
    return out;
}

std::string pnml_prefix_text(const StgPrefix& prefix)
{
    std::string out;
    // Only an estimate to save reallocations: 1000 conditions and 500 events reserve 64 * 1500 +
    // 4096 = 100096 bytes, and the string grows further if needed.
    out.reserve(64 * (prefix.conditions.size() + prefix.events.size()) + 4096);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<pnml>\n";
    out += "<net id=\"prefix\" type=\"branching_process:STG\">\n";
    put_original_net(out, prefix);
    out += "\t<page>\n";
    for (const StgCondition* c : prefix.conditions) {
        out += "\t\t<place id=\"";
        put_id(out, 'c', c->index);
        out += "\"><originalNode ref=\"";
        put_id(out, 'p', c->place->index);
        out += "\"/></place>\n";
    }
    for (const StgEvent* e : prefix.events) {
        out += "\t\t<transition id=\"";
        put_id(out, 'e', e->index);
        out += "\"><originalNode ref=\"";
        put_id(out, 't', e->transition->index);
        out += "\"/>";
        put_cutoff(out, e->cutoff);
        out += "</transition>\n";
    }
    // Here the events supply both directions, preset for incoming arcs and postset for outgoing
    // ones.
    for (const StgEvent* e : prefix.events) {
        for (const StgCondition* c : e->preset)
            put_arc(out, 'c', c->index, 'e', e->index);
        for (const StgCondition* c : e->postset)
            put_arc(out, 'e', e->index, 'c', c->index);
    }
    out += "\t</page>\n</net>\n</pnml>\n";
    return out;
}
