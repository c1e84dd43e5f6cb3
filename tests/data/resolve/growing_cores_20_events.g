# 20 events, forks and joins by dummies: each insertion leaves more conflict cores
.internal s0 s1
.dummy d1 d2
.graph
p1 s1-/1
s1-/1 s0+/1
s0+/1 s0-/1
s0-/1 s0+/2
s0+/2 p7
p7 s0-/2
s0-/2 p4
p4 s1+/1
s1+/1 p2
p2 s1-/2
s1-/2 p9
p9 s0+/3
s0+/3 s0-/3
s0-/3 p11
p11 s1+/2
s1+/2 p8
p8 s0+/4
s0+/4 s1-/3
s1-/3 s0-/4
s0-/4 s1+/3
s1+/3 d1
d1 s1-/4 s0+/5
d2 p1
s1-/4 s1+/4
s1+/4 d2
s0+/5 s0-/5
s0-/5 d2
.marking { p1 }
.end
