# Two controllers that share no signal (the case element resolved and the
# C element of fx_c), composed: they run independently.

.inputs a b sel out0_ac out1_ac activate_rq
.outputs c activate_ac activateOut0_rq activateOut1_rq
.internal csc csc1

.graph
p0 sel+ activate_rq+
a+ c+
a- c-
b+ c+
b- c-
c+ a- b-
c- a+ b+
csc+ activate_ac+/1 activateOut1_rq-
csc- activate_ac-/1
sel+ activate_rq+/1
sel- csc-
csc1+ activate_ac+ activateOut0_rq-
csc1- activate_ac-
out0_ac+ csc1+
out0_ac- csc1-
out1_ac+ csc+
out1_ac- csc-
activate_ac+ activate_rq-
activate_ac- p0
activate_rq+ activateOut0_rq+
activate_rq- csc1-
activate_ac+/1 sel- activate_rq-/1
activate_ac-/1 p0
activate_rq+/1 activateOut1_rq+
activate_rq-/1 csc-
activateOut0_rq+ out0_ac+
activateOut0_rq- out0_ac-
activateOut1_rq+ out1_ac+
activateOut1_rq- out1_ac-

.marking { p0 <c-,a+> <c-,b+> }
.end
