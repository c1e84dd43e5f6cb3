#include "runtime/progress_line.h"

#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The run's own text on the terminal after its last line break: how many
// columns it takes, as long as that is plain to see (printable ASCII and
// tabs; a carriage return, another control byte or a non-ASCII byte makes
// the width unknown).
struct OpenLine {
    size_t columns = 0;
    bool known = true;

    void advance(const char* bytes, size_t size)
    {
        for (size_t i = 0; i < size; ++i) {
            const unsigned char c = static_cast<unsigned char>(bytes[i]);
            if (c == '\n') {
                columns = 0;
                known = true;
            } else if (c == '\t') {
                columns = (columns / 8 + 1) * 8;
            } else if (c >= 0x20 && c < 0x7f) {
                ++columns;
            } else {
                known = false;
            }
        }
    }
};

// Shared with the detached redrawing thread; never freed, so that the thread
// may outlive the run's static objects at exit.
struct ProgressState {
    std::mutex mutex;
    std::condition_variable wake;
    bool running = false;
    bool stepped = false;
    std::string label;
    std::string step;
    std::string status;
    Clock::time_point start;
    // The progress text is on the screen, on the cursor's row.
    bool shown = false;
    // The cursor is on a row of its own below the open line, reached by a
    // line break of ours.
    bool lifted = false;
    OpenLine open;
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

// The terminal's columns; 0 when unknown.
size_t terminal_columns()
{
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0)
        return size.ws_col;
    return 0;
}

// With the mutex held: clears the progress text and, when the line break
// before it was ours, puts the cursor back at the end of the open line. A
// wrapped open line that ends exactly at the right margin cannot be found
// again in the same state: the cursor then stays at the start of the row of
// its own, and the run's next line break is taken as already written
// (write_to_terminal).
void erase(ProgressState& s)
{
    if (s.shown)
        write_all("\r\033[K");
    s.shown = false;
    if (!s.lifted)
        return;
    const size_t width = terminal_columns();
    if (!s.open.known || width == 0 || (s.open.columns > 0 && s.open.columns % width == 0))
        return;
    std::string back = "\033[A";
    if (const size_t column = s.open.columns % width)
        back += "\033[" + std::to_string(column) + "C";
    write_all(back);
    s.lifted = false;
}

std::string progress_text(const ProgressState& s)
{
    std::string text = s.step;
    if (!s.status.empty())
        text += (text.empty() ? "" : ", ") + s.status;
    return text.empty() ? "running" : text;
}

// With the mutex held: "<label>: <step>, <status>, <seconds> s elapsed" cut
// to the terminal's width, so that it never wraps, on a row of its own.
void draw(ProgressState& s)
{
    long seconds = static_cast<long>(
        std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - s.start).count());
    std::string line =
        s.label + ": " + progress_text(s) + ", " + std::to_string(seconds) + " s elapsed";
    const size_t width = terminal_columns();
    const size_t room = width > 1 ? width - 1 : 79;
    if (line.size() > room)
        line.resize(room);
    std::string bytes = "\r\033[K" + line;
    if (!s.shown && !s.lifted && (!s.open.known || s.open.columns > 0)) {
        bytes = "\n" + bytes;
        s.lifted = true;
    }
    write_all(bytes);
    s.shown = true;
}

// The standard streams on the terminal write through here: the line is
// erased before their bytes, so that it never stays behind in the text.
ssize_t write_to_terminal(void* cookie, const char* bytes, size_t size)
{
    std::lock_guard<std::mutex> lock(g_state->mutex);
    ProgressState& s = *g_state;
    erase(s);
    const char* text = bytes;
    size_t length = size;
    if (s.lifted) {
        // The cursor is already at the start of a row below the open line.
        s.lifted = false;
        if (length > 0 && text[0] == '\n') {
            ++text;
            --length;
        }
        s.open = OpenLine{};
    }
    write_all(static_cast<int>(reinterpret_cast<intptr_t>(cookie)), text, length);
    s.open.advance(text, length);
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

// Whether the standard output is the terminal of the standard error.
bool output_on_same_terminal()
{
    struct stat out {};
    struct stat err {};
    return isatty(STDOUT_FILENO) && fstat(STDOUT_FILENO, &out) == 0 &&
           fstat(STDERR_FILENO, &err) == 0 && out.st_rdev == err.st_rdev;
}

bool due(const ProgressState& s)
{
    return s.stepped || Clock::now() - s.start >= kFirstDraw;
}

// An interrupt (Ctrl-C) or a termination request ends the run as before,
// without the progress line: the signals are taken here, on a thread of
// their own, while every other thread has them blocked, so that the line is
// erased under the mutex; then the signal's own action ends the process.
void signal_loop(ProgressState* s, sigset_t signals)
{
    int signal = 0;
    if (sigwait(&signals, &signal) != 0)
        return;
    // A write that the terminal holds up (Ctrl-S) keeps the mutex: the
    // signal then ends the run without waiting for it.
    std::unique_lock<std::mutex> lock(s->mutex, std::defer_lock);
    for (int tries = 0; tries < 50 && !lock.try_lock(); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (lock.owns_lock()) {
        if (s->shown)
            write_all("\r\033[K");
        s->shown = false;
        s->running = false;
        s->wake.notify_all();
        lock.unlock();
    }
    std::signal(signal, SIG_DFL);
    sigset_t own;
    sigemptyset(&own);
    sigaddset(&own, signal);
    pthread_sigmask(SIG_UNBLOCK, &own, nullptr);
    raise(signal);
}

void redraw_loop(ProgressState* s)
{
    std::unique_lock<std::mutex> lock(s->mutex);
    while (s->running) {
        s->wake.wait_for(lock, kRedraw);
        if (s->running && due(*s))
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
    // Unbuffered like the standard error: the two streams reach the screen
    // in the order the run writes them, so a text that does not end its
    // line is followed by the next one as written (a line-buffered standard
    // output would hold back a text after its leading line break).
    if (output_on_same_terminal())
        if (FILE* out = terminal_stream(STDOUT_FILENO, _IONBF))
            stdout = out;
    // Threads started from here on, the two below included, inherit the
    // blocked signals.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread(signal_loop, g_state, signals).detach();
    std::thread(redraw_loop, g_state).detach();
}

void progress_step(const std::string& step)
{
    fflush(stdout);
    if (!g_state)
        return;
    std::lock_guard<std::mutex> lock(g_state->mutex);
    if (!g_state->running)
        return;
    g_state->step = step;
    g_state->status.clear();
    g_state->stepped = true;
    draw(*g_state);
}

void progress_status(const std::string& status)
{
    if (!g_state)
        return;
    std::lock_guard<std::mutex> lock(g_state->mutex);
    if (!g_state->running)
        return;
    g_state->status = status;
    if (due(*g_state))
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

std::string count_of(size_t count, const std::string& noun)
{
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}
