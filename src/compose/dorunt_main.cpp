#include "driver/runtime/exit_status.h"
#include "driver/runtime/runtime.h"

int main()
{
    startup_runtime();
    shutdown_runtime();
    return static_cast<int>(raise_exit_status(0));
}
