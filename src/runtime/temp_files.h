#pragma once
#include <cstdio>
#include <string>
#include <vector>

// Names of the temporary files made during the run, in creation order.
extern std::vector<std::string> g_temp_files;

// Creates a new temporary file open for reading and writing; the name is
// recorded for deletion at shutdown. Null (after an error) on failure.
FILE* create_temp_file();

// Deletes every recorded file (a failure is a warning) and empties the list.
void delete_temp_files();
