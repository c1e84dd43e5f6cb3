# 30 events, forks and joins by dummies: each insertion leaves more conflict cores
.outputs s0 s1 s2
.dummy d1 d2 d4 d5 d6 d7 d8 d9
.graph
p1 d1
d1 d2 s0+/1
p6 d2
d2 d4
s0+/1 s0-/1
s0-/1 s0+/2
s0+/2 s0-/2
s0-/2 p6
d4 s0+/3 p12
p14 d5
d5 d6
s0+/3 p15
p15 s1~/1
s1~/1 s1~/2
s1~/2 s0-/3
s0-/3 d5
p12 s2+/1 s2+/2 s2+/3
s2+/1 p18
p18 s2-/1
s2-/1 p14
s2+/2 s2-/2
s2-/2 p14
s2+/3 s2-/3
s2-/3 p14
d6 p21 d8
p24 d7
d7 p1
p21 s0+/4
s0+/4 s0-/4
s0-/4 s0+/5
s0+/5 p27
p27 s0-/5
s0-/5 d7
d8 p28 s1~/3
p30 d9
p31 d9
d9 p24
p28 s2+/4
s2+/4 p32
p32 s2-/4
s2-/4 p30
s1~/3 s1~/4
s1~/4 p31
.marking { p1 }
.end
