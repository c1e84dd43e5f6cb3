#include "boolean/bdd_manager.h"

#include "boolean/bdd_internal.h"

#include <bdd.h>
// The C interface only, not the package's C++ wrappers.
#undef bdd_init
#undef bdd_ithvar
#undef bdd_nithvar

#include <cstdio>
#include <cstdlib>

#include "runtime/exit_status.h"
#include "runtime/messages.h"

namespace kxbdd {
namespace {

enum class ManagerState { kAbsent, kRunning, kReleased };

ManagerState g_state = ManagerState::kAbsent;
int g_last_error = 0;

// Initial node table and operation caches; the table grows by doubling.
constexpr int kInitialNodes = 1 << 18;
constexpr int kInitialCache = 1 << 16;
constexpr int kCacheRatio = 4;
constexpr int kMaxIncrease = 1 << 24;

// Ends the process with status 5 after the error. The manager may be in
// the middle of an operation: it is left to the OS.
[[noreturn]] void end_with_error(const char* message)
{
    g_state = ManagerState::kReleased;
    report_fatal_and_exit(message, STATUS_OUT_OF_MEMORY);
}

void error_hook(int code)
{
    g_last_error = code;
    report_bdd_error();
}

// Releases the manager at process exit. Handles destroyed later see a
// released manager and do nothing.
struct ManagerHolder {
    ~ManagerHolder()
    {
        if (g_state == ManagerState::kRunning) {
            g_state = ManagerState::kReleased;
            bdd_done();
        }
    }
};

}  // namespace

class BddManager {};

namespace {
BddManager g_manager_token;
}  // namespace

BddManager* global_bdd_manager()
{
    if (g_state != ManagerState::kAbsent)
        return &g_manager_token;
    if (bdd_init(kInitialNodes, kInitialCache) < 0) {
        end_with_error("failed to create a BDD manager");
    }
    // bdd_init installs the package's own hooks: replace them.
    bdd_error_hook(error_hook);
    bdd_gbc_hook(nullptr);
    bdd_resize_hook(nullptr);
    bdd_setcacheratio(kCacheRatio);
    bdd_setmaxincrease(kMaxIncrease);
    g_state = ManagerState::kRunning;
    static ManagerHolder holder;
    return &g_manager_token;
}

bool bdd_manager_running()
{
    return g_state == ManagerState::kRunning;
}

void report_bdd_error()
{
    const char* message;
    switch (g_last_error) {
        case BDD_MEMORY:
            message = "memory overflow";
            break;
        case BDD_NODENUM:
            message = "exceeded memory limit in BDD manager";
            break;
        case BDD_VAR:
        case BDD_RANGE:
        case BDD_VARNUM:
        case BDD_VARSET:
        case BDD_ILLBDD:
            message = "an invalid argument provided to a BDD function";
            break;
        default:
            message = "internal error in BDD manager";
            break;
    }
    end_with_error(message);
}

void report_invalid_bdd_argument()
{
    g_last_error = BDD_ILLBDD;
    report_bdd_error();
}

unsigned bdd_variable_count()
{
    return g_state == ManagerState::kRunning ? static_cast<unsigned>(bdd_varnum()) : 0;
}

}  // namespace kxbdd

std::string memory_overflow_message()
{
    return "memory overflow";
}
