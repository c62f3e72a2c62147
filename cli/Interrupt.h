// Ctrl-C (SIGINT), SIGTERM and SIGHUP (the terminal closed) stop a run the
// way the dialog's Cancel does: the files in hand are finished and what was
// made is kept and recorded (a gallery's manifests and pages), so that the
// next run goes on from there. A second signal ends the program at once.
#pragma once

// Catches the three signals from now on, but for those the caller has the
// tool ignore; Announce: a line on standard error says at once that the run
// is stopping (not with -q, nor off a terminal).
void StopOnInterrupt(bool announce);
// The signal caught, 0 while none was.
int InterruptSignal();
// A stopped run's exit status, as the shell reports a signal: 128 + its number.
inline int StoppedExitStatus() { return 128 + InterruptSignal(); }
