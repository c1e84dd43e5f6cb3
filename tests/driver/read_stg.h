#pragma once
// The STG of a .g file read by the project's reader, for the end-to-end
// tests that check a run's input or output by explicit search.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "compose/g_reader.h"
#include "model/stg_net.h"
#include "runtime/exit_status.h"

inline std::unique_ptr<StgNet> read_stg(const std::string& path)
{
    const uint32_t saved = g_exit_status.load();
    g_exit_status.store(STATUS_OK);
    std::unique_ptr<StgNet> net = read_g_file(path);
    EXPECT_TRUE(net != nullptr && g_exit_status.load() == STATUS_OK) << path;
    g_exit_status.store(saved);
    return net;
}
