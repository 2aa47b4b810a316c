// platform/Core/SpinWait.h
#pragma once
#include <atomic>
#include <cstdint>

namespace core {

// A short busy wait a thread makes before it blocks, for work that usually comes back within microseconds (the
// answer to a message it just passed on): work found during the spin runs without the cost of waking a
// sleeping thread, which in a virtual machine is several times that of a hand-over between two running ones.
// The spin is a bound on checks with a processor pause between them, never a clock read, so it stays short
// (tens of microseconds) and an idle thread goes back to sleep at once.
class SpinWait {
public:
    // Checks before a thread blocks: about 70 us on a current server processor, a few on older ones.
    static constexpr int kRounds = 2048;

    // Checks `ready()` up to `rounds` times with a pause between checks; true as soon as it holds.
    template <typename Pred>
    static bool until(Pred ready, int rounds = kRounds)
    {
        for (int i = 0; i < rounds; ++i) {
            if (ready())
                return true;
            pause();
        }
        return ready();
    }

    // Tells the processor the thread is spinning (lets its sibling thread run, saves power).
    static void pause()
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#elif defined(__aarch64__)
        asm volatile("yield");
#else
        std::atomic_signal_fence(std::memory_order_seq_cst);
#endif
    }
};

}
