
.inputs ch0_rq ch2_ac in0_ac in1_ac
.outputs ch0_ac ch1_ac ch1_rq ch2_rq in0_rq in1_rq

.graph
ch0_ac+ ch0_rq-
ch0_ac- ch0_rq+
ch0_rq+ ch0_ac+ in0_rq+
ch0_rq- ch0_ac-
ch1_ac+ ch0_ac+ ch1_rq- in0_rq-
ch1_ac- ch1_rq+
ch1_rq+ ch1_ac+ in1_rq+
ch1_rq- ch1_ac-
ch2_ac+ ch1_ac+ ch2_rq- in1_rq-
ch2_ac- ch2_rq+
ch2_rq+ ch2_ac+
ch2_rq- ch2_ac-
in0_ac+ ch1_rq+ in0_rq-
in0_ac- in0_rq+
in0_rq+ in0_ac+
in0_rq- in0_ac-
in1_ac+ ch2_rq+ in1_rq-
in1_ac- in1_rq+
in1_rq+ in1_ac+
in1_rq- in1_ac-

.marking { <ch0_ac-,ch0_rq+> <ch1_ac-,ch1_rq+> <ch2_ac-,ch2_rq+> <in0_ac-,in0_rq+> <in1_ac-,in1_rq+> }
.end
