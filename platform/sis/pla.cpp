#include "sis/pla.h"

PlaPtr network_to_pla(const SisNetwork&)
{
    return nullptr;
}

void discard_pla(PlaPtr& pla)
{
    pla.reset();
}
