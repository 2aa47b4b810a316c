/*
 * Spreads indexes over workers that draw them from one shared counter, so a slow body holds up
 * only its own worker. A shared stop flag ends the drawing, and the caller blocks until the group
 * is empty.
 */
#include <Testery/Common/DAConcurrentEnumeration.h>

#include <Core/DispatchGroup.h>
#include <Core/DispatchQueue.h>
#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

size_t DAConcurrentEnumeration::defaultWidth()
{
    // hardware_concurrency() may return 0 when the count is not known.
    return std::max<size_t>(1, std::thread::hardware_concurrency());
}

void DAConcurrentEnumeration::enumerate(size_t count, const Body& body)
{
    enumerate(count, defaultWidth(), body);
}

void DAConcurrentEnumeration::enumerate(size_t count, size_t width, const Body& body)
{
    if (count == 0)
        return;
    // Needs count >= 1, ensured above: std::clamp is undefined when its upper bound is below the
    // lower.
    width = std::clamp<size_t>(width, 1, count);
    // A single worker runs on the calling thread, in index order.
    if (width == 1) {
        for (size_t i = 0; i < count; ++i)
            if (body(i))
                return;
        return;
    }
    struct Shared {
        std::atomic<size_t> next{0};
        std::atomic<bool> stop{false};
    };
    auto shared = std::make_shared<Shared>();
    auto group = core::DispatchGroup::create();
    auto queue = core::DispatchQueue::global();
    // `body` outlives every block: the group is waited for below.
    for (size_t w = 0; w < width; ++w) {
        group->async(queue, [shared, count, &body] {
            while (!shared->stop.load()) {
                // The atomic add gives an index to one worker only; the counter may end above
                // `count`.
                size_t i = shared->next.fetch_add(1);
                if (i >= count)
                    return;
                if (body(i))
                    shared->stop.store(true);
            }
        });
    }
    group->wait();
}
