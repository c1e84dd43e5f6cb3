#pragma once
// The texts that name transformations in messages, dumps and results.
#include <string>
#include <vector>

#include "resolve/concurrency_reduction.h"
#include "resolve/signal_insertion.h"

std::string insertion_text(const SignalInsertion& r);
// Joined by ", ".
std::string insertion_to_string(const std::vector<SignalInsertion>& list);
// Joined by "\n ".
std::string insertion_pointers_text(const std::vector<const SignalInsertion*>& list);
std::string reduction_to_string(const ConcurrencyReduction& r);
