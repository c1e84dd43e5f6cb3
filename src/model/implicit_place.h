#pragma once
#include <string>

// Name of the implicit place between two transitions: "<a,b>".
std::string implicit_place_name(const std::string& a, const std::string& b);
