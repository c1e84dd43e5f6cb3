#include "runtime/progress_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Shared with the detached redrawing thread; never freed, so that the thread
// may outlive the run's static objects at exit.
struct ProgressState {
    std::mutex mutex;
    std::condition_variable wake;
    bool running = false;
    bool shown = false;
    bool stepped = false;
    std::string label;
    std::string text;
    Clock::time_point start;
};

ProgressState* g_state = nullptr;

constexpr auto kFirstDraw = std::chrono::seconds(2);
constexpr auto kRedraw = std::chrono::milliseconds(1000);

void write_all(int fd, const char* bytes, size_t size)
{
    size_t done = 0;
    while (done < size) {
        ssize_t n = write(fd, bytes + done, size - done);
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

void write_all(const std::string& bytes)
{
    write_all(STDERR_FILENO, bytes.data(), bytes.size());
}

size_t terminal_width()
{
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1)
        return size.ws_col - 1;
    return 79;
}

// With the mutex held.
void erase(ProgressState& s)
{
    if (s.shown)
        write_all("\r\033[K");
    s.shown = false;
}

// With the mutex held: "\r<label>: <text>, <seconds> s" cut to the
// terminal's width, so that it never wraps.
void draw(ProgressState& s)
{
    long seconds = static_cast<long>(
        std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - s.start).count());
    std::string line = s.label + ": " + (s.text.empty() ? "running" : s.text) + ", " +
                       std::to_string(seconds) + " s elapsed";
    size_t width = terminal_width();
    if (line.size() > width)
        line.resize(width);
    write_all("\r\033[K" + line);
    s.shown = true;
}

// The standard streams on the terminal write through here: the line is
// erased before their bytes, so that it never stays behind in the text.
ssize_t write_to_terminal(void* cookie, const char* bytes, size_t size)
{
    std::lock_guard<std::mutex> lock(g_state->mutex);
    erase(*g_state);
    write_all(static_cast<int>(reinterpret_cast<intptr_t>(cookie)), bytes, size);
    return static_cast<ssize_t>(size);
}

FILE* terminal_stream(int fd, int buffering)
{
    cookie_io_functions_t io{nullptr, write_to_terminal, nullptr, nullptr};
    FILE* stream = fopencookie(reinterpret_cast<void*>(static_cast<intptr_t>(fd)), "w", io);
    if (stream)
        setvbuf(stream, nullptr, buffering, buffering == _IONBF ? 0 : BUFSIZ);
    return stream;
}

void redraw_loop(ProgressState* s)
{
    std::unique_lock<std::mutex> lock(s->mutex);
    while (s->running) {
        s->wake.wait_for(lock, kRedraw);
        if (s->running && (s->stepped || Clock::now() - s->start >= kFirstDraw))
            draw(*s);
    }
}

}  // namespace

void progress_begin(const std::string& label)
{
    if (g_state || !isatty(STDERR_FILENO))
        return;
    g_state = new ProgressState;
    g_state->running = true;
    g_state->label = label;
    g_state->start = Clock::now();
    fflush(stdout);
    fflush(stderr);
    if (FILE* err = terminal_stream(STDERR_FILENO, _IONBF))
        stderr = err;
    if (isatty(STDOUT_FILENO))
        if (FILE* out = terminal_stream(STDOUT_FILENO, _IOLBF))
            stdout = out;
    std::thread(redraw_loop, g_state).detach();
}

void progress_step(const std::string& text)
{
    fflush(stdout);
    if (!g_state)
        return;
    std::lock_guard<std::mutex> lock(g_state->mutex);
    if (!g_state->running)
        return;
    g_state->text = text;
    g_state->stepped = true;
    draw(*g_state);
}

void progress_hide()
{
    if (!g_state)
        return;
    std::lock_guard<std::mutex> lock(g_state->mutex);
    erase(*g_state);
}

void progress_end()
{
    if (!g_state)
        return;
    std::lock_guard<std::mutex> lock(g_state->mutex);
    erase(*g_state);
    g_state->running = false;
    g_state->wake.notify_all();
}
