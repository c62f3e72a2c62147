#include "cli/Interrupt.h"

#include "batch/RunEngine.h"

#include <atomic>
#include <csignal>
#include <initializer_list>
#include <unistd.h>

namespace {

std::atomic<int> caught{0};
static_assert(std::atomic<int>::is_always_lock_free, "read and set from a signal handler");
bool announced = false;

constexpr char Announcement[] =
    "\r\033[Kvignar-batch: stopping once the files in hand are done (Ctrl-C again stops at once)\n";

// Only what a signal handler may do: an atomic store and write(2). The
// handler is reset by the system (SA_RESETHAND), so the next signal ends the
// program.
extern "C" void OnSignal(int signal)
{
    caught.store(signal);
    if (announced) {
        const ssize_t written = ::write(STDERR_FILENO, Announcement, sizeof Announcement - 1);
        (void)written;
    }
}

}  // namespace

void StopOnInterrupt(bool announce)
{
    announced = announce && ::isatty(STDERR_FILENO);
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    action.sa_flags = SA_RESETHAND;  // no SA_RESTART: a question waiting on the terminal ends
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // A signal the caller has the tool ignore (nohup, a background job) stays ignored.
        struct sigaction before = {};
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        sigaction(signal, &action, nullptr);
    }
}

int InterruptSignal() { return caught.load(); }

int RunExitStatus(const TRunSummary& summary, bool clean)
{
    if (summary.Stopped)
        return 128 + InterruptSignal();
    return summary.AllDone() && clean ? 0 : 1;
}
