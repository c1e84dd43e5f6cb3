// The progress line of -R and -T on a terminal, as a terminal shows it: the
// bytes the run writes to a pseudo-terminal go through a small emulator
// (carriage return, line feed, erase to the end of the line, cursor up and
// forward, wrapping at the right margin), and the screen must hold every
// line that the same run writes through pipes, in order, and nothing of the
// progress line at the end. While a line is drawn, its step and its count
// must agree with the lines above it.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

// What the run left on the screen, and the progress lines seen on the way,
// each with the screen's lines above it at that moment.
struct Snapshot {
    std::string progress;
    std::vector<std::string> above;
};

// A terminal of `columns` columns and unlimited rows (what scrolls away
// stays). Rows that a wrap continued are joined into one line.
class Screen {
public:
    Screen(size_t columns, std::string label) : columns_(columns), label_(std::move(label)) {}

    void feed(const std::string& bytes)
    {
        for (size_t i = 0; i < bytes.size(); ++i) {
            const char c = bytes[i];
            if (c == '\033' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
                size_t j = i + 2;
                size_t n = 0;
                bool has_number = false;
                while (j < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[j]))) {
                    n = n * 10 + static_cast<size_t>(bytes[j] - '0');
                    has_number = true;
                    ++j;
                }
                ASSERT_LT(j, bytes.size());
                control(bytes[j], has_number ? n : 1);
                i = j;
            } else if (c == '\r') {
                column_ = 0;
                pending_wrap_ = false;
            } else if (c == '\n') {
                down();
            } else {
                ASSERT_TRUE(c == '\t' || static_cast<unsigned char>(c) >= 0x20)
                    << "control byte " << static_cast<int>(c);
                put(c);
                const bool drawn = i + 1 == bytes.size() || bytes[i + 1] == '\033' ||
                                   bytes[i + 1] == '\r' || bytes[i + 1] == '\n';
                if (drawn && rows_[row_].text.rfind(label_, 0) == 0)
                    snapshots.push_back({rows_[row_].text, lines(row_)});
            }
        }
    }

    // The lines of rows [0, end), wrapped rows joined.
    std::vector<std::string> lines(size_t end = SIZE_MAX) const
    {
        std::vector<std::string> out;
        for (size_t r = 0; r < rows_.size() && r < end; ++r) {
            if (rows_[r].continued && !out.empty())
                out.back() += rows_[r].text;
            else
                out.push_back(rows_[r].text);
        }
        return out;
    }

    std::vector<Snapshot> snapshots;

private:
    struct Row {
        std::string text;
        bool continued = false;  // by a wrap from the row above
    };

    void control(char command, size_t n)
    {
        pending_wrap_ = false;
        switch (command) {
            case 'K':
                if (rows_[row_].text.size() > column_)
                    rows_[row_].text.resize(column_);
                break;
            case 'A':
                row_ = n > row_ ? 0 : row_ - n;
                break;
            case 'C':
                column_ = std::min(column_ + n, columns_ - 1);
                break;
            default:
                ADD_FAILURE() << "unexpected sequence ESC [ " << n << command;
        }
    }

    void down()
    {
        ++row_;
        if (row_ == rows_.size())
            rows_.emplace_back();
        pending_wrap_ = false;
    }

    void put(char c)
    {
        if (pending_wrap_) {
            down();
            rows_[row_].continued = true;
            column_ = 0;
        }
        if (c == '\t') {
            column_ = std::min((column_ / 8 + 1) * 8, columns_ - 1);
            return;
        }
        std::string& text = rows_[row_].text;
        if (text.size() < column_)
            text.resize(column_, ' ');
        if (column_ < text.size())
            text[column_] = c;
        else
            text += c;
        if (column_ + 1 == columns_)
            pending_wrap_ = true;
        else
            ++column_;
    }

    size_t columns_;
    std::string label_;
    std::vector<Row> rows_{Row{}};
    size_t row_ = 0;
    size_t column_ = 0;
    bool pending_wrap_ = false;
};

struct TerminalRun {
    int status = -1;       // the exit status, -1 when a signal ended the run
    int signal = 0;        // the signal that ended it
    std::string terminal;  // every byte the terminal received
};

// A signal sent to the run once the terminal shows `label`.
struct Interrupt {
    int signal = 0;  // none
    std::string label;
};

// Runs kelvix in `dir` with standard error (and, unless `out_file` is given,
// standard output) on a pseudo-terminal of `columns` columns.
TerminalRun run_on_terminal(const std::string& dir, const std::vector<std::string>& args,
                            unsigned short columns, const std::string& out_file = "",
                            const Interrupt& interrupt = {})
{
    TerminalRun run;
    int master = -1;
    int slave = -1;
    winsize size{};
    size.ws_row = 24;
    size.ws_col = columns;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
        ADD_FAILURE() << "openpty";
        return run;
    }
    std::vector<std::string> argv_text = {KX_KELVIX_PATH};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_text)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(master);
        if (chdir(dir.c_str()) != 0)
            _exit(127);
        const int null_input = open("/dev/null", O_RDONLY);
        dup2(null_input, STDIN_FILENO);
        dup2(slave, STDERR_FILENO);
        if (out_file.empty()) {
            dup2(slave, STDOUT_FILENO);
        } else {
            const int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, STDOUT_FILENO);
        }
        close(slave);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(slave);
    bool sent = false;
    char buffer[4096];
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 120000) <= 0)
            break;
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        run.terminal.append(buffer, static_cast<size_t>(n));
        if (interrupt.signal && !sent && contains(run.terminal, interrupt.label)) {
            kill(pid, interrupt.signal);
            sent = true;
        }
    }
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return run;
}

// The non-empty lines of a text, each run of blanks and tabs as one blank:
// where a tab leaves the cursor depends on the terminal's width.
std::vector<std::string> text_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(without_times(text));
    for (std::string line; std::getline(in, line);) {
        std::string shown;
        for (char c : line) {
            const bool blank = c == ' ' || c == '\t';
            if (!blank)
                shown += c;
            else if (shown.empty() || shown.back() != ' ')
                shown += ' ';
        }
        if (!shown.empty())
            lines.push_back(shown);
    }
    return lines;
}

// The lines of the screen are those of the two streams of a run through
// pipes, each stream's in its order, merged: every line of the screen is the
// next line of one of them, whole, and every line of both is there.
void expect_screen_merges(const std::vector<std::string>& screen,
                          const std::vector<std::string>& out, const std::vector<std::string>& err)
{
    // reach[i][j]: the first i + j lines of the screen are the first i of
    // `out` and the first j of `err`.
    std::vector<std::vector<char>> reach(out.size() + 1, std::vector<char>(err.size() + 1, 0));
    reach[0][0] = 1;
    size_t longest = 0;
    for (size_t n = 0; n <= screen.size(); ++n) {
        bool any = false;
        for (size_t i = 0; i <= std::min(n, out.size()); ++i) {
            const size_t j = n - i;
            if (j > err.size() || !reach[i][j])
                continue;
            any = true;
            longest = n;
            if (n == screen.size())
                continue;
            if (i < out.size() && out[i] == screen[n])
                reach[i + 1][j] = 1;
            if (j < err.size() && err[j] == screen[n])
                reach[i][j + 1] = 1;
        }
        if (!any)
            break;
    }
    if (longest == screen.size() && reach[out.size()][err.size()])
        return;
    std::string shown;
    for (size_t n = 0; n < screen.size(); ++n)
        shown += (n == longest ? ">>> " : "    ") + screen[n] + "\n";
    std::string piped = "standard output:\n";
    for (const std::string& l : out)
        piped += "    " + l + "\n";
    piped += "standard error:\n";
    for (const std::string& l : err)
        piped += "    " + l + "\n";
    ADD_FAILURE() << (longest < screen.size()
                          ? "the line marked >>> is no next line of either stream"
                          : "lines of the streams are missing at the end")
                  << ":\n"
                  << shown << piped;
}

// The screen after the run: the lines of both streams of a run without a
// terminal, and no progress line left.
std::vector<std::string> expect_whole_screen(const TerminalRun& run, const ProgramRun& plain,
                                             size_t columns, const std::string& label,
                                             std::vector<Snapshot>* snapshots, bool with_out)
{
    Screen screen(columns, label);
    screen.feed(run.terminal);
    const std::vector<std::string> lines = text_lines([&] {
        std::string joined;
        for (const std::string& l : screen.lines())
            joined += l + "\n";
        return joined;
    }());
    expect_screen_merges(lines, with_out ? text_lines(plain.out) : std::vector<std::string>{},
                         text_lines(plain.err));
    for (const std::string& line : lines)
        EXPECT_EQ(line.find(label), std::string::npos) << "left on the screen: " << line;
    if (snapshots)
        *snapshots = screen.snapshots;
    return lines;
}

size_t count_lines_with(const std::vector<std::string>& lines, const std::string& part)
{
    size_t n = 0;
    for (const std::string& l : lines)
        n += l.find(part) != std::string::npos;
    return n;
}

}  // namespace

// -R -f: each step shows its number and, once they are found, the cores it
// resolves, as the lines above it say; the statistics of every step stay,
// on a line of their own (on two_outputs the text that follows them on the
// standard output was once drawn on the same row).
TEST(TerminalProgress, ResolutionStepsAgreeWithTheLinesAbove)
{
    ScratchDir dir("kx_pty");
    ASSERT_EQ(run_in_dir(dir.path, KX_UNFOLD_PATH, {data_file("synth/case_element.g"), "c.pnml"})
                  .exit_code,
              0);
    const struct {
        std::string input;
        size_t least_steps;
    } cases[] = {{"c.pnml", 2}, {data_file("resolve/two_outputs.pnml"), 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const std::vector<std::string> args = {"-R", "-f", c.input};
        ProgramRun plain = run_in_dir(dir.path, KX_KELVIX_PATH, args);
        EXPECT_FALSE(contains(plain.err, "\r")) << plain.err;
        ASSERT_TRUE(contains(plain.err, "\nAdjacency graph statistics: ")) << plain.err;

        TerminalRun run = run_on_terminal(dir.path, args, 80);
        EXPECT_EQ(run.status, plain.exit_code);
        std::vector<Snapshot> snapshots;
        expect_whole_screen(run, plain, 80, "kelvix -R: ", &snapshots, true);

        const std::regex progress(
            R"(kelvix -R: step (\d+)(, (?:at least )?(\d+) (core|cores) left(?:, the last choice left \d+ (?:conflict|conflicts))?)?, \d+ s elapsed)");
        const std::regex cores_line(R"( Encoding conflicts detected: (\d+) core\(s\))");
        size_t with_cores = 0;
        size_t last_step = 0;
        for (const Snapshot& s : snapshots) {
            std::smatch m;
            ASSERT_TRUE(std::regex_match(s.progress, m, progress)) << s.progress;
            const size_t step = std::stoul(m[1]);
            EXPECT_EQ(count_lines_with(s.above, "suggested a transformation"), step - 1)
                << s.progress;
            EXPECT_GE(step, last_step);
            last_step = step;
            if (!m[2].matched)
                continue;
            ++with_cores;
            const size_t cores = std::stoul(m[3]);
            EXPECT_EQ(m[4] == "core", cores == 1) << s.progress;
            // The latest count above belongs to this step: it follows the
            // suggestion of the step before.
            size_t found = SIZE_MAX;
            for (size_t k = s.above.size(); k-- > 0;) {
                std::smatch m2;
                if (s.above[k].find("suggested a transformation") != std::string::npos)
                    break;
                if (std::regex_search(s.above[k], m2, cores_line)) {
                    found = std::stoul(m2[1]);
                    break;
                }
            }
            EXPECT_EQ(found, cores) << s.progress;
        }
        const size_t steps = count_lines_with(text_lines(plain.out), "suggested a transformation");
        EXPECT_GE(steps, c.least_steps) << plain.out;
        EXPECT_EQ(last_step, steps + 1);
        EXPECT_GE(with_cores, steps);

        // With the standard output in a file the terminal shows only the
        // standard error, and the file holds what a run through pipes writes.
        const std::string out_file = dir.path + "/out";
        TerminalRun quiet = run_on_terminal(dir.path, args, 80, out_file);
        EXPECT_EQ(quiet.status, plain.exit_code);
        expect_whole_screen(quiet, plain, 80, "kelvix -R: ", nullptr, false);
        EXPECT_EQ(without_times(read_file(out_file)), without_times(plain.out));
    }
}

// -T: the conflict-free line before each step stays on the screen, on a
// wide terminal and on narrow ones where it wraps (once ending exactly at
// the right margin); each step names the signal it decomposes and counts
// the signals inserted in the singular for one.
TEST(TerminalProgress, DecompositionNamesTheSignalItDecomposes)
{
    ScratchDir dir("kx_pty");
    const std::vector<std::string> args = {"-T", "-g!", data_file("synth/fx_c.pnml")};
    ProgramRun plain = run_in_dir(dir.path, KX_KELVIX_PATH, args);
    ASSERT_TRUE(contains(plain.out, "\nThe net is (dynamically) conflict-free")) << plain.out;
    const std::string g = read_file(dir.path + "/kelvix.g");

    const std::regex progress(
        R"(kelvix -T: step (\d+), (\d+) (signal|signals) inserted(, (decomposing (\S+)|deriving the complex gates|deriving the standard C-elements))?, \d+ s elapsed)");
    const std::string conflict_free =
        "The net is (dynamically) conflict-free: optimized method is used.";
    // 13 columns: the conflict-free line (65 characters) ends at the margin.
    for (unsigned short columns : {80, 30, 13}) {
        TerminalRun run = run_on_terminal(dir.path, args, columns);
        EXPECT_EQ(run.status, plain.exit_code) << columns;
        std::vector<Snapshot> snapshots;
        const std::vector<std::string> lines =
            expect_whole_screen(run, plain, columns, "kelvix -T", &snapshots, true);
        EXPECT_EQ(count_lines_with(lines, conflict_free),
                  count_lines_with(text_lines(plain.out), conflict_free))
            << columns;
        if (columns != 80)
            continue;
        size_t decomposing = 0;
        size_t last_step = 0;
        // The step whose first status was seen.
        size_t status_step = 0;
        for (const Snapshot& s : snapshots) {
            std::smatch m;
            ASSERT_TRUE(std::regex_match(s.progress, m, progress)) << s.progress;
            const size_t step = std::stoul(m[1]);
            const size_t inserted = std::stoul(m[2]);
            EXPECT_EQ(m[3] == "signal", inserted == 1) << s.progress;
            EXPECT_GE(step, last_step);
            // Every step before this one inserted a signal or more.
            EXPECT_GE(inserted + 1, step) << s.progress;
            last_step = step;
            // Each step first derives the complex gates it decomposes.
            if (m[4].matched && status_step != step) {
                EXPECT_EQ(m[5], "deriving the complex gates") << s.progress;
                status_step = step;
            }
            if (m[6].matched) {
                ++decomposing;
                const std::string signal = m[6];
                EXPECT_TRUE(std::regex_search(
                    g, std::regex("\n\\.(outputs|internal)( \\S+)* " + signal + "( |\n)")))
                    << signal << "\n"
                    << g;
            }
        }
        EXPECT_GE(last_step, 2u);
        EXPECT_GE(decomposing, 2u);
        EXPECT_EQ(status_step, last_step);
    }
}

// Ctrl-C or a termination request while the line is shown: the run ends by
// the signal, as it would without a terminal, and the screen holds what the
// run wrote and no progress line, whether the line stood below a text
// without a line break (the standard output on the terminal) or on a row of
// its own (the standard output in a file). The input is a FIFO that no one
// writes, so the load waits and the line shows "running".
TEST(TerminalProgress, SignalsEraseTheLine)
{
    ScratchDir dir("kx_pty");
    ASSERT_EQ(mkfifo((dir.path + "/wait.pnml").c_str(), 0600), 0);
    ProgramRun written;
    written.out = "\nfile: wait.pnml";
    const struct {
        int signal;
        bool out_on_terminal;
    } cases[] = {{SIGINT, true}, {SIGTERM, false}, {SIGTERM, true}, {SIGINT, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) +
                     (c.out_on_terminal ? ", output on the terminal" : ", output in a file"));
        const std::string out_file = c.out_on_terminal ? "" : dir.path + "/out";
        TerminalRun run = run_on_terminal(dir.path, {"-D", "wait.pnml"}, 80, out_file,
                                          {c.signal, "kelvix -D: running"});
        EXPECT_EQ(run.signal, c.signal);
        EXPECT_TRUE(contains(run.terminal, "kelvix -D: running")) << run.terminal;
        expect_whole_screen(run, written, 80, "kelvix -D", nullptr, c.out_on_terminal);
    }
}
