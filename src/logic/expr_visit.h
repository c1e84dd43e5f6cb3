#pragma once
// One handler per alternative for std::visit over an expression's value.

template <class... Handlers>
struct ExprVisit : Handlers... {
    using Handlers::operator()...;
};
template <class... Handlers>
ExprVisit(Handlers...) -> ExprVisit<Handlers...>;
