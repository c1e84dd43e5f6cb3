#pragma once
// A one-line report of a long run on standard error: drawn only when
// standard error is a terminal, redrawn in place about once a second once
// the run is past 2 s or has begun a step, erased before other messages
// and at the end. When standard error is not a terminal nothing is written.
//
// The line never takes the place of text the run wrote: when the
// terminal's last line is still open (its text not ended by a line break),
// the progress line is drawn on a line of its own below it, and the cursor
// goes back to the end of that text before the run writes again.
#include <cstddef>
#include <string>

// Starts the clock (and, on a terminal, the redrawing) of the run `label`.
// On a terminal the standard error (and the standard output, when it is the
// same terminal) is replaced by an unbuffered stream that erases the line
// before it writes, and an interrupt or termination signal erases the line
// before it ends the process; call it before any other thread starts.
void progress_begin(const std::string& label);
// A step of a loop begins: flushes the standard output (so that a pipe sees
// the lines of the step before at once) and shows `step` from now on, with
// no status, drawn at once.
void progress_step(const std::string& step);
// What the current step is at ("3 cores left", "decomposing x"): shown
// after the step from now on.
void progress_status(const std::string& status);
// Erases the line, if it is shown, before other output; it comes back at
// the next redraw.
void progress_hide();
// Erases the line and stops redrawing it.
void progress_end();

// "1 core", "2 cores": `count` and the noun, in the plural unless 1.
std::string count_of(size_t count, const std::string& noun);
