#include "base/MemoryReuse.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

void KeepFreedMemoryForReuse()
{
    // Decoding buffers of a few hundred kilobytes to tens of megabytes would
    // each be a fresh mapping above the default threshold; a batch of photos
    // or a folder of thumbnails reuses buffers of the same sizes, and faulting
    // them in again was a tenth to a third of the time. The heap's top is still
    // given back beyond 256 MiB free.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
}

void GiveFreedMemoryBack()
{
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 4 * 1024 * 1024);
}

void ReturnFreedMemory()
{
    malloc_trim(0);
}

TFreedMemoryGivenBack::TFreedMemoryGivenBack() { GiveFreedMemoryBack(); }

TFreedMemoryGivenBack::~TFreedMemoryGivenBack()
{
    // The run's thread heap keeps what lies below its top: only a trim returns it.
    ReturnFreedMemory();
    KeepFreedMemoryForReuse();
}

namespace {

constexpr char Tunables[] = "GLIBC_TUNABLES";
// What GLIBC_TUNABLES was before the restart: "-" unset, "=VALUE" set.
constexpr char TunablesBefore[] = "VIGNAR_TUNABLES_BEFORE";

void RestoreTunables(const std::string& before)
{
    unsetenv(TunablesBefore);
    if (before.starts_with('='))
        setenv(Tunables, before.c_str() + 1, 1);
    else
        unsetenv(Tunables);
}

}  // namespace

void RestartWithHugePages(char** argv)
{
    // Restarted: the setting was read, and the programs this one starts (a
    // browser for a gallery) get the environment the user gave.
    if (const char* saved = std::getenv(TunablesBefore)) {
        RestoreTunables(saved);
        return;
    }
    constexpr char HugePages[] = "glibc.malloc.hugetlb=1";
    const char* tunables = std::getenv(Tunables);
    if (tunables && std::strstr(tunables, "glibc.malloc.hugetlb"))
        return;
    const std::string before = tunables ? std::string("=").append(tunables) : std::string("-");
    const std::string value = tunables && *tunables ? std::string(tunables) + ":" + HugePages : HugePages;
    if (setenv(TunablesBefore, before.c_str(), 1) == 0 && setenv(Tunables, value.c_str(), 1) == 0)
        execv("/proc/self/exe", argv);
    RestoreTunables(before);
}
