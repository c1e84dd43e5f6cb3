# Four-phase call multiplexer: either of two mutually exclusive input
# handshakes is passed on to the one output handshake.
.inputs inp0_rq inp1_rq out_ac
.outputs inp0_ac inp1_ac out_rq
.graph
p0 inp0_rq+ inp1_rq+
inp0_rq+ out_rq+/1
out_rq+/1 out_ac+/1
out_ac+/1 inp0_ac+
inp0_ac+ inp0_rq-
inp0_rq- out_rq-/1
out_rq-/1 out_ac-/1
out_ac-/1 inp0_ac-
inp0_ac- p0
inp1_rq+ out_rq+/2
out_rq+/2 out_ac+/2
out_ac+/2 inp1_ac+
inp1_ac+ inp1_rq-
inp1_rq- out_rq-/2
out_rq-/2 out_ac-/2
out_ac-/2 inp1_ac-
inp1_ac- p0
.marking { p0 }
.end
