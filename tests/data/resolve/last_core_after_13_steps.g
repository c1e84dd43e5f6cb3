# The 14-event STG after 13 steps of -R -f -r: one core, no transformation
.outputs s0 s1
.internal csc csc1 csc2 csc3 csc4 csc5 csc6 csc7 csc8 csc9
.dummy d1 d2 d3 d4

.graph
d1 s0~/1
d2 d3
d3 csc2-/1
d4 d1
csc+ csc1-
csc- csc5-
csc1+ s0~/6
csc1- csc5+
csc2+ csc+
csc2- csc-
csc3+ csc8+
csc3- csc8-
csc4+ csc3+
csc4- csc3-
csc5+ s1-/1
csc5- d4
csc6+ csc7+
csc6- csc7-
csc7+ csc4+
csc7- csc4-
csc8+ csc9+
csc8- csc9-
csc9+ csc2+
csc9- csc2-
s0~/1 csc1+/1
s0~/2 csc4-/1
s0~/3 csc6-/1
s0~/4 d2
s0~/5 csc8-/1
s0~/6 csc5-/1
s1+/1 csc6+
s1+/2 csc6+/1
s1-/1 csc7-/1
s1-/2 csc6-
csc+/1 csc1-/1
csc-/1 csc1+
csc1+/1 s1+/1
csc1-/1 csc5+/1
csc2+/1 csc+/1
csc2-/1 s0~/5
csc3+/1 csc8+/1
csc3-/1 csc9-/1
csc4+/1 csc3+/1
csc4-/1 s0~/3
csc5+/1 s1-/2
csc5-/1 s1+/2
csc6+/1 csc7+/1
csc6-/1 csc3-/1
csc7+/1 csc4+/1
csc7-/1 s0~/2
csc8+/1 csc9+/1
csc8-/1 csc-/1
csc9+/1 csc2+/1
csc9-/1 s0~/4

.marking { <d4,d1> }
.end
