#pragma once

// Writes dorunt's usage text to the standard error stream.
void print_usage();
