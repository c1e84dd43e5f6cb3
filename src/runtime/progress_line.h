#pragma once
// A one-line report of a long run on standard error: drawn only when
// standard error is a terminal, redrawn in place about once a second once
// the run is past 2 s or has reported a step, erased before other messages
// and at the end. When standard error is not a terminal nothing is written.
#include <string>

// Starts the clock (and, on a terminal, the redrawing) of the run `label`.
// On a terminal the standard error (and the standard output, when it is a
// terminal too) is replaced by a stream that erases the line before it
// writes.
void progress_begin(const std::string& label);
// A step of a loop is done: flushes the standard output (so that a pipe
// sees the step's lines at once) and shows `text` from now on.
void progress_step(const std::string& text);
// Erases the line, if it is shown, before other output; it comes back at
// the next redraw.
void progress_hide();
// Erases the line and stops redrawing it.
void progress_end();
