
.inputs ch0_rq ch3_ac in0_ac in1_ac in2_ac
.outputs ch0_ac ch1_ac ch1_rq ch2_ac ch2_rq ch3_rq in0_rq in1_rq in2_rq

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
ch2_rq+ ch2_ac+ in2_rq+
ch2_rq- ch2_ac-
ch3_ac+ ch2_ac+ ch3_rq- in2_rq-
ch3_ac- ch3_rq+
ch3_rq+ ch3_ac+
ch3_rq- ch3_ac-
in0_ac+ ch1_rq+ in0_rq-
in0_ac- in0_rq+
in0_rq+ in0_ac+
in0_rq- in0_ac-
in1_ac+ ch2_rq+ in1_rq-
in1_ac- in1_rq+
in1_rq+ in1_ac+
in1_rq- in1_ac-
in2_ac+ ch3_rq+ in2_rq-
in2_ac- in2_rq+
in2_rq+ in2_ac+
in2_rq- in2_ac-

.marking { <ch0_ac-,ch0_rq+> <ch1_ac-,ch1_rq+> <ch2_ac-,ch2_rq+> <ch3_ac-,ch3_rq+> <in0_ac-,in0_rq+> <in1_ac-,in1_rq+> <in2_ac-,in2_rq+> }
.end
