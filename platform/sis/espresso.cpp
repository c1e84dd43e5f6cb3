#include "sis/espresso.h"

int recompute_onset = 1;
int unwrap_onset = 1;
int single_expand = 0;
int skip_make_sparse = 0;

FamilyPtr espresso(FamilyPtr f, const SetFamily& d, const SetFamily& r)
{
    (void)d;
    (void)r;
    return f;
}
