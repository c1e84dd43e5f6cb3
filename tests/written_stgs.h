#pragma once
// Every kelvix*.g file that a run leaves in a scratch folder must read back
// with the project's .g reader: a written STG that cannot be read is lost.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "compose/g_reader.h"
#include "runtime/exit_status.h"

inline void expect_written_stgs_readable(const std::filesystem::path& dir)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        // kelvix.g and the per-step kelvixN.g; links and other files are the
        // test's own.
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || entry.is_symlink() || name.rfind("kelvix", 0) != 0 ||
            entry.path().extension() != ".g")
            continue;
        // The reader gives up once the status says an error was raised.
        const uint32_t saved = g_exit_status.load();
        g_exit_status.store(STATUS_OK);
        const bool read = read_g_file(entry.path().string()) != nullptr;
        EXPECT_TRUE(read && g_exit_status.load() == STATUS_OK)
            << entry.path() << " does not read back cleanly";
        g_exit_status.store(saved);
    }
}
