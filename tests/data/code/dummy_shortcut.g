.outputs r0 r1
.dummy go done skip0 skip1
.graph
p0 go
go a0 a1
a0 r0+ skip0
r0+ r0-
r0- d0
skip0 d0
d0 done
a1 r1+ skip1
r1+ r1-
r1- d1
skip1 d1
d1 done
done p0
.marking { p0 }
.end
