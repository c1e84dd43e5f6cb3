
.inputs a b
.outputs c

.graph
a+ c+/1
a- c+/2
b+ c-/1
b- c-/2
c+/1 b+
c+/2 b-
c-/1 a-
c-/2 a+

.marking { <c-/2,a+> }
.end
