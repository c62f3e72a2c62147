// How the allocator treats the memory of pictures decoded one after another.
#pragma once

// Keeps what one picture freed for the next instead of handing it back to the
// system and faulting the same amount in again page by page. Call once, first
// thing in main.
void KeepFreedMemoryForReuse();
// Hands large freed blocks back at once instead: for runs whose pictures each
// take tens of megabytes in several steps (a gallery's decode, its widths, the
// AV1 encoder), where kept memory would add up over the workers' heaps.
void GiveFreedMemoryBack();
// Hands back at once what is free now, after a large structure went.
void ReturnFreedMemory();
// Has the allocator ask for transparent huge pages for what it maps: the
// buffers of each picture are mapped afresh (GiveFreedMemoryBack), and
// faulting them in 4 KiB at a time took a fifth of a gallery's processor
// time in the kernel. glibc reads that setting only when a program starts,
// so the program starts itself again, once, with it set; when that fails it
// runs on as it was. A setting the user gave is kept, and the restarted
// program puts the environment back as it was for the programs it starts.
// Call first in main.
void RestartWithHugePages(char** argv);

// For its lifetime, freed memory is given back (GiveFreedMemoryBack); at its
// end what the heap still holds freed goes back too, and freed memory is kept
// for reuse again: a gallery run inside the program, which goes on after it
// with the memory of its own pictures.
class TFreedMemoryGivenBack {
public:
    TFreedMemoryGivenBack();
    ~TFreedMemoryGivenBack();
    TFreedMemoryGivenBack(const TFreedMemoryGivenBack&) = delete;
    TFreedMemoryGivenBack& operator=(const TFreedMemoryGivenBack&) = delete;
};
