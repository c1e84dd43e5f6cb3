#pragma once
// Lifecycle of the VELIQ scanner. The scanner reads an open file through its
// own buffer (it neither opens nor closes the file); scan_veliq_token, in
// the parser's header, yields the tokens.
#include <cstdio>

// A new scanner in the initial condition, at line 1, column 1.
void* create_veliq_scanner();
void attach_veliq_scanner(void* scanner, FILE* file);
void destroy_veliq_scanner(void* scanner);
