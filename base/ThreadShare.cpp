#include "base/ThreadShare.h"

#ifdef __linux__
#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

// Weight 335 against 1024: on a busy machine the window's thread gets a
// core at once, and an idle machine loses nothing.
constexpr int NiceSteps = 5;

}  // namespace

void YieldToWindowThread() noexcept
{
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
#ifdef __linux__
    // On Linux the nice value belongs to each thread.
    const auto thread = static_cast<id_t>(syscall(SYS_gettid));
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, thread);
    if (errno == 0)
        setpriority(PRIO_PROCESS, thread, now + NiceSteps);
#endif
}
