/*
 * Derives re-unfolding options from the defaults, changing only the thread count to suit the
 * machine.
 */
#include "unfold/unfolder_options.h"

#include <thread>

uint32_t clamp_thread_count(uint32_t reported)
{
    return reported == 0 ? 1 : reported;
}

UnfolderOptions reunfolding_options()
{
    UnfolderOptions o;
    o.number_of_threads = clamp_thread_count(std::thread::hardware_concurrency());
    return o;
}
