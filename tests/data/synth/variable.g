# Four-phase one-bit variable: the environment chooses a write or a read
# handshake, each acknowledged at once.
.inputs write_rq read_rq
.outputs write_ac read_ac
.graph
p0 write_rq+ read_rq+
write_rq+ write_ac+
write_ac+ write_rq-
write_rq- write_ac-
write_ac- p0
read_rq+ read_ac+
read_ac+ read_rq-
read_rq- read_ac-
read_ac- p0
.marking { p0 }
.end
