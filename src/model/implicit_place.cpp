#include "model/implicit_place.h"

std::string implicit_place_name(const std::string& a, const std::string& b)
{
    std::string name;
    name.reserve(a.size() + b.size() + 3);
    name += '<';
    name += a;
    name += ',';
    name += b;
    name += '>';
    return name;
}
