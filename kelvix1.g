
.inputs sel out0_ac out1_ac activate_rq
.outputs activate_ac activateOut0_rq activateOut1_rq
.internal csc csc1 deco

.graph
p0 sel+ activate_rq+/1
csc+ activate_ac+/2 activateOut1_rq-
csc- activate_ac-/2
sel+ activate_rq+/2
sel- csc-
csc1+ activate_ac+/1 activateOut0_rq-
csc1- activate_ac-/1
deco+ csc-
deco- csc+
out0_ac+ csc1+
out0_ac- csc1-
out1_ac+ deco-
out1_ac- deco+
activate_ac+/1 activate_rq-/1
activate_ac+/2 sel- activate_rq-/2
activate_ac-/1 p0
activate_ac-/2 p0
activate_rq+/1 activateOut0_rq+
activate_rq+/2 activateOut1_rq+
activate_rq-/1 csc1-
activate_rq-/2 deco+
activateOut0_rq+ out0_ac+
activateOut0_rq- out0_ac-
activateOut1_rq+ out1_ac+
activateOut1_rq- out1_ac-

.marking { p0 }
.end
