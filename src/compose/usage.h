#pragma once

// Writes dorunt's usage text (its help) to the standard output.
void print_usage();
// Writes the first line of the usage banner to the standard output.
void print_dorunt_version();
