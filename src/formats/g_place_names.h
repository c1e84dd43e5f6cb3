#pragma once
// Names under which the .g writers write places.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// True when `name` is a node of the .g text (a name, then optionally one of
// "+", "-", "~", then optionally "/" and digits) whose part before the first
// sign or "/" is none of `signals`: the .g reader then reads it as a place.
bool g_place_name_readable(std::string_view name,
                           const std::unordered_set<std::string_view>& signals);

// The name of each place written by name: its own when the .g reader reads
// it back as this place (readable, and no earlier place written under it),
// otherwise a fresh "p_N" that no place or signal has.
class GPlaceNames {
public:
    // `names[p]` is place p's name, `by_name[p]` whether it is written by
    // name, `signals` the signal names written.
    GPlaceNames(const std::vector<std::string_view>& names, const std::vector<bool>& by_name,
                const std::vector<std::string_view>& signals);

    std::string_view operator[](uint32_t p) const
    {
        if (!renamed_.empty()) {
            auto it = renamed_.find(p);
            if (it != renamed_.end())
                return it->second;
        }
        return names_[p];
    }

private:
    const std::vector<std::string_view>& names_;
    std::unordered_map<uint32_t, std::string> renamed_;
};
