# 14 events, two outputs, one toggled six times a cycle: -R -f -r keeps 7 cores
.outputs s0 s1
.dummy d1 d2 d3 d4
.graph
p1 d1
d1 s0~/1 s1+/1
d2 p2
s0~/1 s0~/2
s0~/2 s0~/3
s0~/3 s0~/4
s0~/4 d2
s1+/1 s1-/1
s1-/1 d2
p2 d3
d3 s0~/5 p12
p13 d4
d4 p1
s0~/5 p15
p15 s0~/6
s0~/6 p13
p12 s1+/2
s1+/2 s1-/2
s1-/2 d4
.marking { p1 }
.end
