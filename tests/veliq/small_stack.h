#pragma once
// Runs a function on a thread with a small stack, so that a test shows that
// work on a long input needs no stack in proportion to it.
#include <pthread.h>

#include <functional>

// False when the thread could not be started.
inline bool run_on_small_stack(const std::function<void()>& f, size_t bytes = 1u << 20)
{
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
        return false;
    pthread_attr_setstacksize(&attr, bytes);
    pthread_t thread;
    auto body = [](void* arg) -> void* {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
    };
    bool started =
        pthread_create(&thread, &attr, body, const_cast<std::function<void()>*>(&f)) == 0;
    pthread_attr_destroy(&attr);
    if (started)
        pthread_join(thread, nullptr);
    return started;
}
