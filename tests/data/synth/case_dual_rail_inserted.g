# A dual-rail case element (sel0/sel1 give the choice and the data) after
# -R -f and two sub-function insertions of -T -g2:
# activateOut1_rq = sel1 activate_rq csc1'.

.inputs sel0 sel1 out0_ac out1_ac activate_rq
.outputs activate_ac activateOut0_rq activateOut1_rq
.internal csc csc1 deco deco1

.graph
p0 sel0+ sel1+
csc+ deco1- activateOut0_rq-
csc- deco1+
csc1+ deco1-/1 activateOut1_rq-
csc1- deco1+/1
deco+ csc-
deco- csc+
sel0+ activate_rq+/1
sel0- deco+
sel1+ activate_rq+/2
sel1- csc1-
deco1+ activate_ac-/1
deco1- activate_ac+/1
deco1+/1 activate_ac-/2
deco1-/1 activate_ac+/2
out0_ac+ deco-
out0_ac- deco+
out1_ac+ csc1+
out1_ac- csc1-
activate_ac+/1 sel0- activate_rq-/1
activate_ac+/2 sel1- activate_rq-/2
activate_ac-/1 p0
activate_ac-/2 p0
activate_rq+/1 activateOut0_rq+
activate_rq+/2 activateOut1_rq+
activate_rq-/1 csc-
activate_rq-/2 activate_ac-/2
activateOut0_rq+ out0_ac+
activateOut0_rq- out0_ac-
activateOut1_rq+ out1_ac+
activateOut1_rq- out1_ac-

.marking { p0 }
.end
