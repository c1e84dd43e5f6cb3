/*
 * Turns the text of a genlib library into Verilog, one module per distinct cell name. The text is
 * parsed into records first; each record then has its ports named, its equation rewritten with
 * those names, and the result wrapped as a continuous assignment or, for a latch, as an always
 * block.
 */
#include "logic/cell_models.h"

#include <cctype>
#include <set>
#include <vector>

#include "logic/logic_expr.h"
#include "sis/library.h"

namespace {

// The record's function ("o=p0*!(p1+p2);", input k written as its
// placeholder) in Verilog, the inputs named by `names`.
std::string verilog_function(const GateRecord& record, const std::vector<std::string>& names)
{
    // With inputs A, B and C, "o=p0*!(p1+p2);" becomes "A & ~(B | C)". Text without the "o=" and
    // ";" frame is translated whole.
    std::string text = record.equation;
    if (text.size() >= 3 && text.compare(0, 2, "o=") == 0 && text.back() == ';')
        text = text.substr(2, text.size() - 3);
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == 'p' && i + 1 < text.size() &&
            std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
            size_t k = 0;
            // Takes all digits, so p10 is input 10 and not input 1 followed by a constant 0. The
            // index is already past the placeholder afterwards, hence the continue.
            for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
                k = k * 10 + static_cast<size_t>(text[i] - '0');
            out += k < names.size() ? names[k] : "1'bx";
            continue;
        }
        switch (c) {
            case '0':
                out += "1'b0";
                break;
            case '1':
                out += "1'b1";
                break;
            case '!':
                out += '~';
                break;
            case '*':
                out += " & ";
                break;
            case '+':
                out += " | ";
                break;
            default:
                out += c;
        }
        ++i;
    }
    return out;
}

std::string cell_module(const GateRecord& record)
{
    const std::string output = verilog_identifier(record.output);
    std::vector<std::string> names;
    std::string ports = output;
    std::string inputs;
    for (size_t k = 0; k < record.inputs.size(); ++k) {
        const bool feedback = static_cast<int>(k) == record.latch_pin;
        // The feedback pin still gets an entry, since placeholders index this list by input
        // number. It carries the output's name and is left out of the ports.
        names.push_back(feedback ? output : verilog_identifier(record.inputs[k]));
        if (feedback)
            continue;
        ports += ", " + names.back();
        inputs += (inputs.empty() ? "" : ", ") + names.back();
    }
    const std::string function = verilog_function(record, names);
    std::string text = "\n// " + record.name + ": " + record.output + " = " + function + "\n";
    text += "module " + verilog_identifier(record.name) + " (" + ports + ");\n";
    text += "    output " + output + ";\n";
    if (!inputs.empty())
        text += "    input " + inputs + ";\n";
    // A negative latch_pin means no feedback. Otherwise the function reads the output itself,
    // which is declared reg because a procedural block assigns it.
    if (record.latch_pin < 0) {
        text += "    assign " + output + " = " + function + ";\n";
    } else {
        text += "    reg " + output + ";\n";
        text += "    always @(*) " + output + " = " + function + ";\n";
    }
    return text + "endmodule\n";
}

}  // namespace

std::string verilog_cell_models(const std::string& genlib_text, std::string* where)
{
    std::vector<GateRecord> records;
    // A failed parse returns an empty string, as does a library with no records.
    if (!genlib_parse_text(genlib_text, &records, where))
        return "";
    std::string text;
    std::set<std::string> seen;
    // The first record of a name wins; a repeated one would define the same module twice.
    for (const GateRecord& record : records)
        if (seen.insert(record.name).second)
            text += cell_module(record);
    return text;
}
