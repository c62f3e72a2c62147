// Ctrl-C (SIGINT), SIGTERM and SIGHUP (the terminal closed) stop a run the
// way the dialog's Cancel does: the files in hand are finished and what was
// made is kept and recorded (a gallery's manifests and pages), so that the
// next run goes on from there. A second signal ends the program at once.
#pragma once

struct TRunSummary;

// Catches the three signals from now on, but for those the caller has the
// tool ignore; Announce: a line on standard error says at once that the run
// is stopping (not with -q, nor off a terminal).
void StopOnInterrupt(bool announce);
// The signal caught, 0 while none was.
int InterruptSignal();
// A run's exit status: for one stopped by a signal, as the shell reports
// one (128 + its number); else 0 when every file was done and Clean (nothing
// else amiss), 1 when not.
int RunExitStatus(const TRunSummary& summary, bool clean);
