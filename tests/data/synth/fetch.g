# Four-phase fetch: the activation pulls a value from inp and pushes it
# to out; the activation is acknowledged once out has been.
.inputs activate_rq inp_ac out_ac
.outputs activate_ac inp_rq out_rq
.graph
p0 activate_rq+
activate_rq+ inp_rq+
inp_rq+ inp_ac+
inp_ac+ out_rq+
out_rq+ out_ac+
out_ac+ activate_ac+
activate_ac+ activate_rq-
activate_rq- inp_rq- out_rq-
inp_rq- inp_ac-
out_rq- out_ac-
inp_ac- activate_ac-
out_ac- activate_ac-
activate_ac- p0
.marking { p0 }
.end
