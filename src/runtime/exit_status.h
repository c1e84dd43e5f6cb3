#pragma once
#include <atomic>
#include <cstdint>

// Process exit status: only ever raised, never lowered.
enum ExitStatus : uint32_t {
    STATUS_OK = 0,
    STATUS_WARNING = 1,
    STATUS_ERROR = 2,
    STATUS_OUT_OF_MEMORY = 5,
};

extern std::atomic<uint32_t> g_exit_status;

// Raises the status to `level` if it is lower; returns the status as it was
// before the call (so level 0 reads it).
uint32_t raise_exit_status(uint32_t level);

// True once an error (or worse) has been raised: long loops stop there.
inline bool run_stopped()
{
    return raise_exit_status(STATUS_OK) >= STATUS_ERROR;
}
