.outputs x
.graph
x+ x-
x- x+
.marking { <x-,x+> }
.end
