#pragma once
#include <gtest/gtest.h>

#include <string>

#include "runtime/exit_status.h"

// Runs `body` with a fresh exit status and returns what it wrote to stderr.
template <class Body>
std::string capture_stderr(Body body)
{
    g_exit_status = 0;
    testing::internal::CaptureStderr();
    body();
    return testing::internal::GetCapturedStderr();
}
