/*
 * Supplies small nets as plain text, each paired with a label, which tests pass to build_stg and
 * then unfold. Every call builds a fresh list, so a test may copy or extend its entries freely.
 */
#pragma once
// Small safe STGs shared by the unfolder tests.
#include <string>
#include <vector>

namespace unfold_test {

struct NamedNet {
    // Must outlive the struct, since only the pointer is kept; string literals do. Test suites
    // also use it as a parameter name, so keep to letters, digits and underscores, unique within a
    // suite.
    const char* name;
    // Owned, because generators such as handshakes() build it at run time.
    std::string text;
};

inline std::vector<NamedNet> small_nets()
{
    // Order matters: nonlocal_cutoff_test.cpp picks three_way_join as [9] and
    // concurrent_handshakes as [12], so add new nets at the end. In three_way_join, j alone or k
    // then l turns q1 q2 q3 into p4, giving two routes to one marking.
    return {
        {"sequence", "a+: p0 -> p1\n b+: p1 -> p2\n a-: p2 -> p3\n b-: p3 -> p0\n marking: p0"},
        {"choice", "a+: p0 -> p1\n b+: p0 -> p2\n a-: p1 -> p0\n b-: p2 -> p0\n marking: p0"},
        {"fork_join",
         "x+: p0 -> p1 p2\n a+: p1 -> p3\n b+: p2 -> p4\n x-: p3 p4 -> p5 p6\n"
         "a-: p5 -> p7\n b-: p6 -> p8\n join: p7 p8 -> p0\n marking: p0"},
        {"dummy_chain", "d1: p0 -> p1\n d2: p1 -> p2\n a+: p2 -> p3\n a-: p3 -> p0\n marking: p0"},
        {"nested_cycles",
         "a+: p0 -> p1\n b+: p1 -> p2\n b-: p2 -> p3\n again: p3 -> p1\n leave: p3 -> p4\n"
         "a-: p4 -> p0\n marking: p0"},
        {"two_cycles",
         "a+: p0 -> p1\n a-: p1 -> p0\n b+: q0 -> q1\n b-: q1 -> q0\n marking: p0 q0"},
        {"self_loop",
         "t+: p0 q0 -> p0 q1\n t-: q1 -> q0\n u+: p0 r0 -> p0 r1\n u-: r1 -> r0\n"
         "marking: p0 q0 r0"},
        {"dummy_loop", "d: p0 -> p1\n e: p1 -> p0\n marking: p0"},
        {"dummy_alternative",
         "a+: p0 -> p1\n skip: p0 -> p2\n a-: p1 -> p2\n back: p2 -> p0\n marking: p0"},
        {"three_way_join",
         "x+: p0 -> p1 p2 p3\n a+: p1 -> q1\n b+: p2 -> q2\n c+: p3 -> q3\n j: q1 q2 q3 -> p4\n"
         "k: q1 q2 -> s\n l: s q3 -> p4\n x-: p4 -> p5\n a-: p5 -> p6\n b-: p6 -> p7\n c-: p7 -> p0\n"
         "marking: p0"},
        {"mutex",
         "r1+: c1 m -> s1\n r1-: s1 -> c1 m\n r2+: c2 m -> s2\n r2-: s2 -> c2 m\n marking: c1 c2 m"},
        {"philosophers",
         "e0+: t0 f0 f1 -> h0\n e0-: h0 -> t0 f0 f1\n e1+: t1 f1 f2 -> h1\n e1-: h1 -> t1 f1 f2\n"
         "e2+: t2 f2 f0 -> h2\n e2-: h2 -> t2 f2 f0\n marking: t0 t1 t2 f0 f1 f2"},
        {"concurrent_handshakes",
         "go: p0 -> a0 b0 c0\n a+: a0 -> a1\n a-: a1 -> a2\n b+: b0 -> b1\n b-: b1 -> b2\n"
         "c+: c0 -> c1\n c-: c1 -> c2\n done: a2 b2 c2 -> p0\n marking: p0"},
    };
}

}  // namespace unfold_test
