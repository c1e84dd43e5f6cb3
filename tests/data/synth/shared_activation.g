# Two copies of the resolved case element (the second's signals renamed
# with the suffix _b) sharing the input activate_rq, composed: each copy
# runs on its own between two changes of the shared signal.

.inputs sel sel_b out0_ac out1_ac out0_ac_b out1_ac_b activate_rq
.outputs activate_ac activate_ac_b activateOut0_rq activateOut1_rq activateOut0_rq_b activateOut1_rq_b
.internal csc csc1 csc_b csc1_b

.graph
p0 sel+ activate_rq+ activate_rq+/1
aux_6 csc-
aux_9 activate_rq+/2 activate_rq+/3
p0_23 sel_b+ activate_rq+ activate_rq+/2
aux_10 csc1-
aux_19 activate_rq- activate_rq-/1
aux_20 activate_rq-/2 activate_rq-/3
aux_21 activateOut0_rq+
aux_22 activateOut1_rq+
aux_29 csc_b-
aux_30 activate_rq+/1 activate_rq+/3
aux_31 csc1_b-
aux_43 activate_rq- activate_rq-/2
aux_44 activate_rq-/1 activate_rq-/3
aux_45 activateOut0_rq_b+
aux_46 activateOut1_rq_b+
csc+ activate_ac+/1 activateOut1_rq-
csc- activate_ac-/1
sel+ aux_9
sel- csc-
csc1+ activate_ac+ activateOut0_rq-
csc1- activate_ac-
csc_b+ activate_ac_b+/1 activateOut1_rq_b-
csc_b- activate_ac_b-/1
sel_b+ aux_30
sel_b- csc_b-
csc1_b+ activate_ac_b+ activateOut0_rq_b-
csc1_b- activate_ac_b-
out0_ac+ csc1+
out0_ac- csc1-
out1_ac+ csc+
out1_ac- csc-
out0_ac_b+ csc1_b+
out0_ac_b- csc1_b-
out1_ac_b+ csc_b+
out1_ac_b- csc_b-
activate_ac+ aux_19
activate_ac- p0
activate_rq+ aux_21 aux_45
activate_rq- aux_10 aux_31
activate_ac+/1 aux_20 sel-
activate_ac-/1 p0
activate_ac_b+ aux_43
activate_ac_b- p0_23
activate_rq+/1 aux_21 aux_46
activate_rq+/2 aux_22 aux_45
activate_rq+/3 aux_22 aux_46
activate_rq-/1 aux_10 aux_29
activate_rq-/2 aux_6 aux_31
activate_rq-/3 aux_6 aux_29
activateOut0_rq+ out0_ac+
activateOut0_rq- out0_ac-
activateOut1_rq+ out1_ac+
activateOut1_rq- out1_ac-
activate_ac_b+/1 aux_44 sel_b-
activate_ac_b-/1 p0_23
activateOut0_rq_b+ out0_ac_b+
activateOut0_rq_b- out0_ac_b-
activateOut1_rq_b+ out1_ac_b+
activateOut1_rq_b- out1_ac_b-

.marking { p0 p0_23 }
.end
