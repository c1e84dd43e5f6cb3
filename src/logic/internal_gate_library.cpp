// The built-in gate library, as GENLIB text.
#include "logic/gate_library.h"

// Holds the cell library that a GENLIB reader parses: combinational gates first, then latches,
// each with a name, an area, a function and pin timing. Because this is a raw string, lines
// starting with # are part of the text, and the reader has to skip them. A plain and/or gate costs
// 8 more than its inverted form, as with and2 at 32 and nand2 at 24. Latches with feedback name
// their held value Q_NEXT or C_NEXT, and the SEQ line ties it to the output. With S and R both 1,
// sr_nor gives 1 but rs_nor gives 0; c_element0 changes only when A and B agree.
const char* const internal_gate_library = R"GENLIB(# --- COMBINATIONAL GATES
GATE "inv:combinational" 16 O=!A;
PIN * INV 1 999 1 .2 1 .2
GATE "and2:combinational" 32 O=A*B;
PIN * NONINV 1 999 1 .2 1 .2
GATE "and2_1:combinational" 32 O=A*!B;
PIN * NONINV 1 999 1 .2 1 .2
GATE "nand2:combinational" 24 O=!(A*B);
PIN * INV 1 999 1 .2 1 .2
GATE "nand2_1:combinational" 24 O=!(A*!B);
PIN * INV 1 999 1 .2 1 .2
GATE "and3:combinational" 40 O=A*B*C;
PIN * NONINV 1 999 1 .2 1 .2
GATE "nand3:combinational" 32 O=!(A*B*C);
PIN * INV 1 999 1 .2 1 .2
GATE "and4:combinational" 48 O=A*B*C*D;
PIN * NONINV 1 999 1 .2 1 .2
GATE "nand4:combinational" 40 O=!(A*B*C*D);
PIN * INV 1 999 1 .2 1 .2
GATE "or2:combinational" 32 O=A+B;
PIN * NONINV 1 999 1 .2 1 .2
GATE "or2_1:combinational" 32 O=A+!B;
PIN * NONINV 1 999 1 .2 1 .2
GATE "nor2:combinational" 24 O=!(A+B);
PIN * INV 1 999 1 .2 1 .2
GATE "or3:combinational" 40 O=A+B+C;
PIN * NONINV 1 999 1 .2 1 .2
GATE "nor3:combinational" 32 O=!(A+B+C);
PIN * INV 1 999 1 .2 1 .2
GATE "or4:combinational" 48 O=A+B+C+D;
PIN * NONINV 1 999 1 .2 1 .2
GATE "nor4:combinational" 40 O=!(A+B+C+D);
PIN * INV 1 999 1 .2 1 .2
GATE "aoi22:combinational" 40 O=!(A*B+C*D);
PIN * INV 1 999 1 .2 1 .2
GATE "aoi12:combinational" 32 O=!(A+B*C);
PIN * INV 1 999 1 .2 1 .2
GATE "oai22:combinational" 40 O=!((A+B)*(C+D));
PIN * INV 1 999 1 .2 1 .2
GATE "oai12:combinational" 32 O=!(A*(B+C));
PIN * INV 1 999 1 .2 1 .2
GATE "ao22:combinational" 56 O=A*B+C*D;
PIN * NONINV 1 999 1 .2 1 .2
# The following three binate functions are not used and carry no
# guarantee of hazard-freedom:
# GATE "xor:combinational" 40 O=!(A*B+!A*!B);
# PIN * UNKNOWN 1 999 1 .2 1 .2
# GATE "xorbar:combinational" 48 O=A*B+!A*!B;
# PIN * UNKNOWN 1 999 1 .2 1 .2
# GATE "mux2:combinational" 48 O=D1*SEL+D2*!SEL;
# PIN D1 NONINV 1 999 1 .2 1 .2
# PIN D2 NONINV 1 999 1 .2 1 .2
# PIN SEL UNKNOWN 1 999 1 .2 1 .2
GATE "const1:combinational" 8 O=CONST1;
GATE "const0:combinational" 8 O=CONST0;
# --- ASYNCH LATCHES
LATCH "delay:asynch" 0 Q=D;
PIN D NONINV 1 999 0.00001 0.00001 0.00001 0.00001
SEQ Q ANY ASYNCH
LATCH "delay_inv:asynch" 16 Q=!D;
PIN D NONINV 1 999 0.00001 0.00001 0.00001 0.00001
SEQ Q ANY ASYNCH
LATCH "sr_nand:asynch" 40 Q=!S+R*Q_NEXT;
PIN S INV 1 999 1 .2 1 .2
PIN R NONINV 1 999 1 .2 1 .2
SEQ Q Q_NEXT ASYNCH
LATCH "sr_nor:asynch" 40 Q=S+!R*Q_NEXT;
PIN S NONINV 1 999 1 .2 1 .2
PIN R INV 1 999 1 .2 1 .2
SEQ Q Q_NEXT ASYNCH
LATCH "rs_nand:asynch" 40 Q=!R+S*Q_NEXT;
PIN S INV 1 999 1 .2 1 .2
PIN R NONINV 1 999 1 .2 1 .2
SEQ Q Q_NEXT ASYNCH
LATCH "rs_nor:asynch" 40 Q=!R*Q_NEXT+!R*S;
PIN S NONINV 1 999 1 .2 1 .2
PIN R INV 1 999 1 .2 1 .2
SEQ Q Q_NEXT ASYNCH
LATCH "c_element1:asynch" 40 C = !A*B+(!A+B)*C_NEXT;
PIN A NONINV 1 999 1 .2 1 .2
PIN B NONINV 1 999 1 .2 1 .2
SEQ C C_NEXT ASYNCH
LATCH "c_element0:asynch" 40 C = A*B+(A+B)*C_NEXT;
PIN A NONINV 1 999 1 .2 1 .2
PIN B NONINV 1 999 1 .2 1 .2
SEQ C C_NEXT ASYNCH
LATCH "c_element2:asynch" 40 C = !A*!B+(!A+!B)*C_NEXT;
PIN A NONINV 1 999 1 .2 1 .2
PIN B NONINV 1 999 1 .2 1 .2
SEQ C C_NEXT ASYNCH
LATCH "gated_latch0:asynch" 40 Q=D*G+Q_NEXT*(!G+D);
PIN D NONINV 1 999 1 .2 1 .2
PIN G UNKNOWN 1 999 1 .2 1 .2
SEQ Q Q_NEXT ASYNCH
LATCH "gated_latch1:asynch" 40 Q=D*!G+Q_NEXT*G;
PIN D NONINV 1 999 1 .2 1 .2
PIN G UNKNOWN 1 999 1 .2 1 .2
SEQ Q Q_NEXT ASYNCH
)GENLIB";
