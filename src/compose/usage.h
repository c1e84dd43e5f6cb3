#pragma once

// Writes dorunt's usage text to the standard error stream.
void print_usage();
// Writes the first line of the usage banner to the standard output.
void print_dorunt_version();
