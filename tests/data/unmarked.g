.outputs x
.graph
x+ x-
x- x+
.marking { }
.end
