// platform/Hardware/MTRunLoopSource.h
#pragma once
#include <memory>

namespace core {
class RunLoop;
}

namespace hw {

class MTDevice;

// The source through which a multitouch device's path updates reach a run loop. Added to a run loop, the
// device performs each update there (the source may be dropped afterwards, it stays added); invalidated, the
// device delivers nothing until a source is added again.
class MTRunLoopSource {
public:
    explicit MTRunLoopSource(std::weak_ptr<MTDevice> device) : m_device(std::move(device)) {}

    void addToRunLoop(const std::shared_ptr<core::RunLoop>& runLoop);
    void invalidate();

private:
    std::weak_ptr<MTDevice> m_device;
};

}
