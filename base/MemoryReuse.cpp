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

void RestartWithHugePages(char** argv)
{
    constexpr char Variable[] = "GLIBC_TUNABLES";
    constexpr char HugePages[] = "glibc.malloc.hugetlb=1";
    const char* tunables = std::getenv(Variable);
    if (tunables && std::strstr(tunables, "glibc.malloc.hugetlb"))
        return;
    const std::string value = tunables && *tunables ? std::string(tunables) + ":" + HugePages : HugePages;
    if (setenv(Variable, value.c_str(), 1) == 0)
        execv("/proc/self/exe", argv);
}
