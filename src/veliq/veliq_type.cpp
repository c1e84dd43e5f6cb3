/*
 * Seeds a scope table with the language's predefined names, binding each to a static set of one
 * element type.
 */
#include "veliq/veliq_type.h"

void declare_veliq_predefined_names(VeliqTypeScope& scope)
{
    static const struct {
        const char* name;
        VeliqBaseType element;
    } kPredefined[] = {
        {"CONDITIONS", VELIQ_TYPE_CONDITION},   {"EVENTS", VELIQ_TYPE_EVENT},
        {"CUTOFFS", VELIQ_TYPE_EVENT},          {"PLACES", VELIQ_TYPE_PLACE},
        {"TRANSITIONS", VELIQ_TYPE_TRANSITION}, {"SIGNALS", VELIQ_TYPE_SIGNAL},
        {"INPUTS", VELIQ_TYPE_SIGNAL},          {"OUTPUTS", VELIQ_TYPE_SIGNAL},
        {"INTERNAL", VELIQ_TYPE_SIGNAL},        {"DUMMY", VELIQ_TYPE_SIGNAL},
        {"LOCAL", VELIQ_TYPE_SIGNAL},
    };
    // Depth 1 makes each name a set, so a variable declared `in PLACES` becomes a place.
    for (const auto& p : kPredefined)
        scope.declare(p.name, VeliqDeclaration{VeliqType::make(p.element, 1), true});
}
