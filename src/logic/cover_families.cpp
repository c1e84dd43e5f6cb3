#include "logic/cover_families.h"

#include "logic/cube_text.h"

FamilyPtr cover_to_espresso(const CubeList& cover)
{
    require_uniform_width(cover);
    int n = static_cast<int>(cover.variable_count);
    FamilyPtr family = sf_new(static_cast<int>(cover.size()), 2 * n);
    SisSet scratch(2 * n);
    for (const TernaryVector& cube : cover.cubes) {
        for (int i = 0; i < n; ++i) {
            uint32_t v = cube.get(static_cast<uint32_t>(i));
            scratch.set_value(i, v == 0 ? SIS_VALUE_0 : v == 1 ? SIS_VALUE_1 : SIS_VALUE_DC);
        }
        sf_addset(*family, scratch);
    }
    return family;
}

CubeList espresso_to_cover(const SetFamily& family)
{
    uint32_t n = static_cast<uint32_t>(family.variables());
    CubeList cover(n);
    cover.cubes.reserve(static_cast<size_t>(family.count()));
    TernaryVector scratch(n);
    for (int k = 0; k < family.count(); ++k) {
        for (uint32_t i = 0; i < n; ++i) {
            int code = family.value(k, static_cast<int>(i));
            scratch.set(i, code == SIS_VALUE_0 ? 0 : code == SIS_VALUE_1 ? 1 : 2);
        }
        cover.cubes.push_back(TernaryVector::copy(scratch));
    }
    return cover;
}
