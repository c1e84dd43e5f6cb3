/*
 * Joins two names as "<a,b>", with 3 extra characters reserved for the punctuation; neither view
 * may point into the overwritten string.
 */
#include "model/implicit_place.h"

std::string implicit_place_name(const std::string& a, const std::string& b)
{
    std::string name;
    assign_implicit_place_name(name, a, b);
    return name;
}

void assign_implicit_place_name(std::string& name, std::string_view a, std::string_view b)
{
    name.clear();
    name.reserve(a.size() + b.size() + 3);
    name += '<';
    name += a;
    name += ',';
    name += b;
    name += '>';
}
