# Four-phase binary function: the output's pull request reads both inputs
# concurrently; the output is acknowledged once both have been.
.inputs out_rq inpA_ac inpB_ac
.outputs out_ac inpA_rq inpB_rq
.graph
p0 out_rq+
out_rq+ inpA_rq+ inpB_rq+
inpA_rq+ inpA_ac+
inpB_rq+ inpB_ac+
inpA_ac+ out_ac+
inpB_ac+ out_ac+
out_ac+ out_rq-
out_rq- inpA_rq- inpB_rq-
inpA_rq- inpA_ac-
inpB_rq- inpB_ac-
inpA_ac- out_ac-
inpB_ac- out_ac-
out_ac- p0
.marking { p0 }
.end
