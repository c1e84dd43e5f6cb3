/*
 * Decides on and performs the pause; flushing shows the prompt before input blocks.
 */
#include "driver/wait_for_enter.h"

#include <cstdio>

bool should_wait_for_enter(uint32_t exit_status, uint32_t wait_mode)
{
    return exit_status + wait_mode >= 3;
}

void wait_for_enter()
{
    fputs("\n Press `Enter'...", stdout);
    fflush(stdout);
    (void)getchar();
}
