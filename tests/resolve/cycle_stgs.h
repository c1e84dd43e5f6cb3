#pragma once
// Small cyclic STGs in the text of unfold_test::build_stg, shared by the
// instance and application tests.

namespace cycle_stgs {

// Three concurrent branches after a+, one of them a choice between c and
// d; a- closes the cycle and is a cut-off, and so is d- (its state is
// that of c-).
inline const char* const kThreeBranches = R"(
a+: p0 -> p1 p2 p8
b+: p1 -> p3
b-: p3 -> p5
c+: p2 -> p4
d+: p2 -> p6
c-: p4 -> p7
d-: p6 -> p7
e+: p8 -> p9
e-: p9 -> p10
a-: p5 p7 p10 -> p0
marking: p0
)";

// a+ b+ a- a+ b- a-: a fires twice per cycle; the second a- returns to
// the initial state and is a cut-off, the first is not.
inline const char* const kTwoRounds = R"(
a+: A0 -> A1
b+: A1 B0 -> A2 B1
b-: A1 B1 -> A2 B0
a-: A2 -> A0
marking: A0 B0
)";

// A choice between two modes (dummies m1, m2); s rises on one branch in
// the first mode and on the other in the second, so both reach c+ in the
// same state: one c+ event is a cut-off with the other as correspondent.
inline const char* const kTwoModes = R"(
m1: s0 -> A1 B1
m2: s0 -> A2 B2
s+: A1 -> pA
da: B1 -> qB
db: A2 -> pA
s+/1: B2 -> qB
c+: pA qB -> r
s-: r -> r2
c-: r2 -> s0
marking: s0
)";

}  // namespace cycle_stgs
