/*
 * Writes and reads gate records, one per line, as "G " followed by length-prefixed strings in a
 * fixed order. Numbers travel as strings too, so one pair of helpers carries each field, and the
 * input count comes just before the inputs it announces. Because the length decides where a string
 * ends, names may hold blanks, colons or newlines. Writer and reader must keep the same field
 * order.
 */
#include "sis/genlib_format.h"

#include <cstdlib>

namespace {

bool put_string(FILE* out, const std::string& s)
{
    return std::fprintf(out, "%zu:", s.size()) > 0 &&
           std::fwrite(s.data(), 1, s.size(), out) == s.size() && std::fputc(' ', out) != EOF;
}

// Reads "<digits>:" then that many bytes and one blank.
bool get_string(FILE* in, std::string* s)
{
    // "3:abc " yields abc and "0: " the empty string. Nine digits at most keep the length below
    // 10^9, so the sum cannot overflow.
    size_t length = 0;
    int c;
    int digits = 0;
    while ((c = std::fgetc(in)) != EOF && c >= '0' && c <= '9') {
        if (++digits > 9)
            return false;
        length = length * 10 + static_cast<size_t>(c - '0');
    }
    if (digits == 0 || c != ':')
        return false;
    s->assign(length, '\0');
    if (length > 0 && std::fread(s->data(), 1, length, in) != length)
        return false;
    return std::fgetc(in) == ' ';
}

bool get_int(FILE* in, long* value)
{
    std::string s;
    if (!get_string(in, &s) || s.empty())
        return false;
    char* end = nullptr;
    *value = std::strtol(s.c_str(), &end, 10);
    // The whole string must be consumed, so "12x" fails. A value too large for long saturates and
    // then fails the caller's range check.
    return end == s.c_str() + s.size();
}

}  // namespace

bool write_gate_record(FILE* out, const GateRecord& r)
{
    char area[64];
    // 17 significant digits let a double survive the round trip through text unchanged.
    std::snprintf(area, sizeof area, "%.17g", r.area);
    bool ok = std::fputs("G ", out) >= 0 && put_string(out, r.name) && put_string(out, area) &&
              put_string(out, std::to_string(r.type)) && put_string(out, r.output) &&
              put_string(out, r.equation) && put_string(out, std::to_string(r.latch_pin)) &&
              put_string(out, std::to_string(r.inputs.size()));
    for (const std::string& input : r.inputs)
        ok = ok && put_string(out, input);
    return ok && std::fputc('\n', out) != EOF;
}

bool read_gate_record(FILE* in, GateRecord* r, bool* ok)
{
    *ok = true;
    // End of file counts as a normal end only here, before the first byte of a record. Past this
    // point *ok stays false until the closing newline is read, and a failure may leave *r partly
    // filled.
    int c = std::fgetc(in);
    if (c == EOF)
        return false;
    *ok = false;
    if (c != 'G' || std::fgetc(in) != ' ')
        return false;
    std::string area;
    long type = 0, latch = 0, count = 0;
    if (!get_string(in, &r->name) || !get_string(in, &area) || !get_int(in, &type) ||
        !get_string(in, &r->output) || !get_string(in, &r->equation) || !get_int(in, &latch) ||
        !get_int(in, &count))
        return false;
    char* end = nullptr;
    r->area = std::strtod(area.c_str(), &end);
    // latch is -1 or an index below count, so a gate without inputs can only have -1.
    if (area.empty() || r->output.empty() || end != area.c_str() + area.size() || type < 0 ||
        type > 6 || count < 0 || count > 4096 || latch < -1 || latch >= count)
        return false;
    r->type = static_cast<int>(type);
    r->latch_pin = static_cast<int>(latch);
    r->inputs.assign(static_cast<size_t>(count), std::string());
    for (auto& input : r->inputs)
        if (!get_string(in, &input))
            return false;
    if (std::fgetc(in) != '\n')
        return false;
    *ok = true;
    return true;
}
