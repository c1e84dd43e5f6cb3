#pragma once
// Texts of the .g reader's errors and warnings. Each ends with the source
// position " (file NAME, line N)".
#include <string>

std::string invalid_character_message(char c, const std::string& file, unsigned line);
std::string unexpected_eof_message(const std::string& file, unsigned line);
std::string ignored_capacity_message(const std::string& text, const std::string& file,
                                     unsigned line);
std::string ignored_initial_state_message(const std::string& text, const std::string& file,
                                          unsigned line);
std::string ignored_timing_message(const std::string& text, const std::string& file, unsigned line);
std::string ignored_constraint_message(const std::string& text, const std::string& file,
                                       unsigned line);
std::string ignored_implementation_message(const std::string& text, const std::string& file,
                                           unsigned line);
std::string no_such_place_message(const std::string& name, const std::string& file, unsigned line);
std::string undeclared_marked_place_message(const std::string& name, const std::string& file,
                                            unsigned line);
// A transition-to-transition arc written twice (the XML reader has its own).
std::string duplicate_g_arc_message(const std::string& t1, const std::string& t2,
                                    const std::string& file, unsigned line);
std::string place_to_place_arc_message(const std::string& p1, const std::string& p2,
                                       const std::string& file, unsigned line);
std::string repeated_marking_message(const std::string& name, const std::string& file,
                                     unsigned line);
// A token count that does not fit the marking.
std::string marking_out_of_range_message(const std::string& entry, const std::string& file,
                                         unsigned line);
std::string duplicate_signal_message(const std::string& name, const std::string& file,
                                     unsigned line);
