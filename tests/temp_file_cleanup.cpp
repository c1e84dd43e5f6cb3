// Test programs make temporary files as the programs do, but never run the
// programs' shutdown: this removes whatever is left when the tests end.
#include <gtest/gtest.h>

#include <cstdio>

#include "runtime/temp_files.h"

namespace {

class TempFileCleanup : public ::testing::Environment {
public:
    void TearDown() override
    {
        for (const std::string& name : g_temp_files)
            std::remove(name.c_str());
        g_temp_files.clear();
    }
};

::testing::Environment* const temp_file_cleanup =
    ::testing::AddGlobalTestEnvironment(new TempFileCleanup);

}  // namespace
