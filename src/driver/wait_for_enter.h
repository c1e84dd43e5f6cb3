#pragma once
#include <cstdint>

// Whether the run waits for Enter: the exit status plus the `-w` level
// reaches 3.
bool should_wait_for_enter(uint32_t exit_status, uint32_t wait_mode);

// Writes "\n Press `Enter'..." and reads one character of standard input
// (end of input ends the wait too).
void wait_for_enter();
