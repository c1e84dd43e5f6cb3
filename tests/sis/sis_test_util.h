#pragma once
// Helpers of the kit's tests: families from cube texts and truth tables.

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "sis/sis.h"

// Family from cube texts such as "1-0" (variable 0 first).
inline FamilyPtr family_of(int n, const std::vector<std::string>& cubes)
{
    FamilyPtr f = sf_new(static_cast<int>(cubes.size()), 2 * n);
    SisSet s(2 * n);
    for (const std::string& text : cubes) {
        for (int v = 0; v < n; ++v)
            s.set_value(v, text[v] == '0'   ? SIS_VALUE_0
                           : text[v] == '1' ? SIS_VALUE_1
                                            : SIS_VALUE_DC);
        sf_addset(*f, s);
    }
    return f;
}

inline std::string cube_text(const SetFamily& f, int i)
{
    std::string s;
    for (int v = 0; v < f.variables(); ++v) {
        int code = f.value(i, v);
        s += code == SIS_VALUE_0    ? '0'
             : code == SIS_VALUE_1  ? '1'
             : code == SIS_VALUE_DC ? '-'
                                    : '@';
    }
    return s;
}

inline bool cube_has_minterm(const SetFamily& f, int i, uint32_t m)
{
    for (int v = 0; v < f.variables(); ++v) {
        int code = f.value(i, v);
        int bit = (m >> v) & 1;
        if (!(code & (bit ? SIS_VALUE_1 : SIS_VALUE_0)))
            return false;
    }
    return true;
}

// Truth table of a family over its variables (bit v of a minterm = variable v).
inline std::vector<bool> truth_of(const SetFamily& f)
{
    std::vector<bool> t(size_t{1} << f.variables(), false);
    for (uint32_t m = 0; m < t.size(); ++m)
        for (int i = 0; i < f.count() && !t[m]; ++i)
            t[m] = cube_has_minterm(f, i, m);
    return t;
}

// Family of the minterms where the table holds `value`.
inline FamilyPtr minterms_of(int n, const std::vector<bool>& table, bool value)
{
    FamilyPtr f = sf_new(0, 2 * n);
    SisSet s(2 * n);
    for (uint32_t m = 0; m < table.size(); ++m) {
        if (table[m] != value)
            continue;
        for (int v = 0; v < n; ++v)
            s.set_value(v, (m >> v) & 1 ? SIS_VALUE_1 : SIS_VALUE_0);
        sf_addset(*f, s);
    }
    return f;
}

inline FamilyPtr random_cover(std::mt19937& rng, int n, int cubes)
{
    FamilyPtr f = sf_new(cubes, 2 * n);
    SisSet s(2 * n);
    for (int c = 0; c < cubes; ++c) {
        for (int v = 0; v < n; ++v) {
            int r = static_cast<int>(rng() % 3);
            s.set_value(v, r == 0 ? SIS_VALUE_0 : r == 1 ? SIS_VALUE_1 : SIS_VALUE_DC);
        }
        sf_addset(*f, s);
    }
    return f;
}

// The library of GENLIB text read from a file, or null; `where` receives
// the parser's account of a syntax error.
inline std::unique_ptr<Library> load_genlib_text(const std::string& text,
                                                 std::string* where = nullptr)
{
    FILE* in = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), in);
    std::rewind(in);
    std::vector<GateRecord> records;
    bool ok = genlib_parse(in, &records, where);
    std::fclose(in);
    return ok ? build_library(records) : nullptr;
}
