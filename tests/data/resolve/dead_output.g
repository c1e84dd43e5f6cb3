.inputs dsr ldtack
.outputs lds d dtack z
.graph
dsr+ lds+
lds+ ldtack+
ldtack+ d+
d+ dtack+
dtack+ dsr-
dsr- d-
d- dtack- lds-
lds- ldtack-
ldtack- lds+
dtack- dsr+
pz z+
z+ pz2
.marking { <ldtack-,lds+> <dtack-,dsr+> }
.end
