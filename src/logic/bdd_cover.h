#pragma once
// A signal function in four parts: the excitation and quiescent regions of
// the rising and the falling edge, as BDDs (BDDCover) or as covers
// (CoverQuad). With er_plus == qr_plus and er_minus == qr_minus the record
// is an ON/OFF pair: ON the first part, OFF the third.
#include <string>
#include <utility>
#include <vector>

#include "boolean/bdd_handle.h"
#include "boolean/cube_list.h"

using kxbdd::BddHandle;

struct BDDCover {
    BddHandle er_plus;
    BddHandle qr_plus;
    BddHandle er_minus;
    BddHandle qr_minus;

    BDDCover() = default;
    BDDCover(BddHandle er_plus_, BddHandle qr_plus_, BddHandle er_minus_, BddHandle qr_minus_)
        : er_plus(std::move(er_plus_)),
          qr_plus(std::move(qr_plus_)),
          er_minus(std::move(er_minus_)),
          qr_minus(std::move(qr_minus_))
    {
    }
    // The ON/OFF pair.
    BDDCover(const BddHandle& on, const BddHandle& off) : BDDCover(on, on, off, off) {}

    bool is_on_off() const { return er_plus == qr_plus && er_minus == qr_minus; }
    const BddHandle& on() const { return er_plus; }
    const BddHandle& off() const { return er_minus; }
};

struct CoverQuad {
    CubeList er_plus;
    CubeList qr_plus;
    CubeList er_minus;
    CubeList qr_minus;

    CoverQuad() = default;
    CoverQuad(CubeList er_plus_, CubeList qr_plus_, CubeList er_minus_, CubeList qr_minus_)
        : er_plus(std::move(er_plus_)),
          qr_plus(std::move(qr_plus_)),
          er_minus(std::move(er_minus_)),
          qr_minus(std::move(qr_minus_))
    {
    }
    CoverQuad(CoverQuad&&) noexcept = default;
    CoverQuad& operator=(CoverQuad&&) noexcept = default;

    void swap(CoverQuad& other) noexcept
    {
        std::swap(er_plus, other.er_plus);
        std::swap(qr_plus, other.qr_plus);
        std::swap(er_minus, other.er_minus);
        std::swap(qr_minus, other.qr_minus);
    }
};

// Support variables of the four parts together, by variable index, once each.
std::vector<BddHandle> bdd_cover_support(const BDDCover& cover);
// "BDDCover{<ON>}" for a completely specified function, "BDDCover{ON: ...,
// OFF: ...}" for another ON/OFF pair, else the four parts by name.
std::string bdd_cover_to_string(const BDDCover& cover);
// The four parts with variable i replaced by substitution[i] (one entry per
// manager variable).
BDDCover bdd_cover_compose(const BDDCover& cover, const std::vector<BddHandle>& substitution);
