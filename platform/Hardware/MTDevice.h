// platform/Hardware/MTDevice.h
#pragma once
#include <Hardware/MTRunLoopSource.h>
#include <Hardware/MTTouch.h>
#include <Hardware/MultitouchController.h>
#include <Hardware/RegistryEntry.h>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace core {
class RunLoop;
}

namespace hw {

// A handle on one of the watch's multitouch devices. Made by `createDefault` (the built-in device; empty when
// the watch has no touch controller) or `createList` (one per device), started with an option, asked for
// reports, and released; a released handle answers kReturnNoDevice. Destroying a handle releases it.
//
// Path updates: a registered path callback gets every update of the device while it runs and has a run-loop
// source added to a run loop; the updates are performed on that run loop, and none arrive without one. A
// callback's context is held weakly: once it is gone the callback is no longer called.
class MTDevice : public std::enable_shared_from_this<MTDevice> {
public:
    using PathCallback = void (*)(MTDevice& device, int32_t path, int32_t state, const MTTouch& touch,
                                  const std::shared_ptr<void>& context);

    static std::shared_ptr<MTDevice> createDefault();
    static std::shared_ptr<MTDevice> createDefault(const std::shared_ptr<MultitouchController>& controller);
    static std::vector<std::shared_ptr<MTDevice>> createList();
    static std::vector<std::shared_ptr<MTDevice>> createList(const std::shared_ptr<MultitouchController>& controller);
    ~MTDevice();

    // 0 when the device runs; otherwise the controller's refusal (and the device stays stopped).
    int32_t start(uint32_t option);
    int32_t stop();
    void release();
    bool isRunning() const;
    bool supportsForce() const;

    // Reads report `id` into `buffer` (room for `bufferSize` bytes); `*length` becomes the report's size.
    // Fails without a length, before start, for an unknown report, for a report larger than the buffer
    // (kReturnOverrun) and with the controller's code for a failing report.
    int32_t getReport(uint8_t id, uint8_t* buffer, size_t bufferSize, size_t* length);

    // The registry service behind the device (the controller's entry), or empty.
    std::shared_ptr<RegistryEntry> service() const;

    uint32_t parserType() const;
    bool isBuiltIn() const;

    // Registering the same callback again replaces its context. False on a released handle.
    bool registerPathCallback(PathCallback callback, std::weak_ptr<void> context);
    void unregisterPathCallback(PathCallback callback);
    // Empty unless the device runs.
    std::shared_ptr<MTRunLoopSource> createRunLoopSource();

    MTDevice(std::shared_ptr<MultitouchController> controller, size_t index);

private:
    friend class MTRunLoopSource;
    friend class MultitouchController;
    struct Registration {
        PathCallback callback;
        std::weak_ptr<void> context;
    };

    void attachRunLoop(const std::shared_ptr<core::RunLoop>& runLoop);
    void deliver(const MTTouch& touch);   // the controller's updates of this device, from any thread
    void perform(const MTTouch& touch);   // on the run loop

    static std::shared_ptr<MTDevice> open(const std::shared_ptr<MultitouchController>& controller, size_t index);

    mutable std::mutex m_mutex;
    std::shared_ptr<MultitouchController> m_controller;   // empty once released
    size_t m_index = 0;
    MultitouchController::DeviceInfo m_info;
    bool m_running = false;
    std::vector<Registration> m_callbacks;
    std::weak_ptr<core::RunLoop> m_runLoop;
};

}
