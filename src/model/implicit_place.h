#pragma once
#include <string>
#include <string_view>

// Name of the implicit place between two transitions: "<a,b>".
std::string implicit_place_name(const std::string& a, const std::string& b);
// The same name, written over `name` (whose storage is kept).
void assign_implicit_place_name(std::string& name, std::string_view a, std::string_view b);
