/*
 * Defines the two file name strings, both empty at start.
 */
#include "runtime/globals.h"

std::string g_input_file_name;
std::string g_output_file_name;
