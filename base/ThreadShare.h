// Background threads that make pictures for a window must not keep the
// window's own thread waiting for a core.
#pragma once

// Lowers the calling thread's share of the processor below the window's
// (its nice value goes up by a few steps), once per thread; later calls on the
// same thread do nothing. Where threads cannot be told apart, nothing changes.
void YieldToWindowThread() noexcept;
