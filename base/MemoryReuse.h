// How the allocator treats the memory of pictures decoded one after another.
#pragma once

// Keeps what one picture freed for the next instead of handing it back to the
// system and faulting the same amount in again page by page. Call once, first
// thing in main.
void KeepFreedMemoryForReuse();
