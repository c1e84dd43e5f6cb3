.outputs r0 r1 r2 r3 r4 r5 r6
.dummy go done skip0 skip1 skip2 skip3 skip4 skip5 skip6
.graph
p0 go
go a0 a1 a2 a3 a4 a5 a6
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
a2 r2+ skip2
r2+ r2-
r2- d2
skip2 d2
d2 done
a3 r3+ skip3
r3+ r3-
r3- d3
skip3 d3
d3 done
a4 r4+ skip4
r4+ r4-
r4- d4
skip4 d4
d4 done
a5 r5+ skip5
r5+ r5-
r5- d5
skip5 d5
d5 done
a6 r6+ skip6
r6+ r6-
r6- d6
skip6 d6
d6 done
done p0
.marking { p0 }
.end
