// platform/Hardware/MTDevice.h
#pragma once
#include <Hardware/MultitouchController.h>
#include <Hardware/RegistryEntry.h>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace hw {

// A handle on the watch's multitouch device. Made by `createDefault` (empty when the watch has no touch
// controller), started with an option, asked for reports, and released; a released handle answers
// kReturnNoDevice. Destroying a handle releases it.
class MTDevice {
public:
    static std::shared_ptr<MTDevice> createDefault();
    static std::shared_ptr<MTDevice> createDefault(const std::shared_ptr<MultitouchController>& controller);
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

    explicit MTDevice(std::shared_ptr<MultitouchController> controller);

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<MultitouchController> m_controller;   // empty once released
    bool m_running = false;
};

}
