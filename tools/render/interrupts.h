#pragma once
// Removal of a run's temporary files when a signal ends it: every signal
// whose default action ends the process (Ctrl-C, a batch job's kill, a closed
// terminal or pipe, SIGQUIT, the user signals, timers, CPU and file-size
// limits, the real-time signals, and the program's own faults); only SIGKILL
// cannot be caught. The handler only unlinks paths kept ready in static
// buffers and then raises the signal again at its default action, so the
// process ends as the signal would have ended it (the shell sees 128 + the
// signal's number). Everything it calls is async-signal-safe.
#include <string>

// Installs the handlers. A signal the process was started ignoring (nohup,
// a background job) stays ignored.
void installinterrupthandlers();

// Registers a temporary file for removal on those signals; returns its slot,
// or -1 when the path does not fit a buffer or all 16 slots of the run have
// been used (the file is then removed only by the normal paths). Call from
// the main thread.
int watchtemporary (const std::string& path);

// Forgets a slot (its file has been renamed into place or removed); -1 is ignored.
void unwatchtemporary (int slot);
