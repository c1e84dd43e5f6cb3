# fx_c.g after two sub-function insertions of -T on two-input AND and OR
# gates: c = c deco1 + deco.

.inputs a b
.outputs c
.internal deco deco1

.graph
a+ deco1+
a- deco1-
b+ deco+
b- deco-
c+ a- b-
c- a+ b+
deco+ c+
deco- deco1-
deco1+ deco+
deco1- c-

.marking { <c-,a+> <c-,b+> }
.end
