#pragma once
// Lifecycle of the VELIQ scanner. The scanner reads an open file through its
// own buffer (it neither opens nor closes the file); scan_veliq_token, in
// the parser's header, yields the tokens.
#include <cstdio>
#include <string>

// A new scanner in the initial condition, at line 1, column 1.
void* create_veliq_scanner();
// `name` is the input named when reading fails.
void attach_veliq_scanner(void* scanner, FILE* file, const std::string& name = "");
// Whether reading the input failed (the error has been reported).
bool veliq_scanner_read_failed(void* scanner);
void destroy_veliq_scanner(void* scanner);
