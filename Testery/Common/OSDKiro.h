// Testery/Common/OSDKiro.h
#pragma once
#include <Core/Error.h>
#include <Core/Object.h>
#include <Core/OperationQueue.h>
#include <Sensors/TKDevice.h>
#include <Sensors/TKOndriDeviceDelegate.h>
#include <Sensors/TKQuellDeviceDelegate.h>
#include <Testery/Common/OSDKiroAlgsData.h>
#include <Testery/Common/OSDKiroDebugData.h>
#include <Testery/Common/OSDKiroImageData.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

// Access to the crown's optical sensor, over either generation (Ondri or Quell): whether it is there, its
// operating mode in one numbering (0 to 13), and three streams of packets (image, algorithm, debug) turned
// into records and handed to every handler of the stream on the operation queue it was registered with.
//
// Each stream is off (no handler) or on (one or more). Start switches the stream on where the kind needs it
// and adds a handler; stop switches it off and removes every handler of the stream. Start, stop and the hand-out
// of a record take the object's lock, so once a stop has returned no further record of that stream is queued
// (operations already queued still run) — also when the sensor refuses to switch the stream off: the refusal
// is logged and the handlers are dropped all the same.
//
//     auto kiro = OSDKiro::init();           // none on a watch without the sensor
//     auto saved = kiro->readOperatingMode(); // none when the mode cannot be read
//     kiro->setOperatingMode(8);
//     kiro->startKiroImageUpdatesToQueue(queue, [](auto record, auto) { ... record->description() ... });
//     kiro->stopKiroImageUpdates();
class OSDKiro : public core::Object, public TKOndriDeviceDelegate, public TKQuellDeviceDelegate {
public:
    template <typename Record>
    using Handler = std::function<void(const std::shared_ptr<Record>& record, const core::ErrorPtr& error)>;
    using ImageHandler = Handler<OSDKiroImageData>;
    using AlgsHandler = Handler<OSDKiroAlgsData>;
    using DebugHandler = Handler<OSDKiroDebugData>;

    static std::shared_ptr<OSDKiro> init();
    explicit OSDKiro(std::shared_ptr<TKDevice> device);

    bool kiroAvailable() const { return m_kiroDevice != nullptr; }
    const std::shared_ptr<TKDevice>& kiroDevice() const { return m_kiroDevice; }

    // Each answers whether the handler was registered.
    bool startKiroImageUpdatesToQueue(std::shared_ptr<core::OperationQueue> queue, ImageHandler handler);
    bool startKiroAlgsUpdatesToQueue(std::shared_ptr<core::OperationQueue> queue, AlgsHandler handler);
    bool startKiroDebugUpdatesToQueue(std::shared_ptr<core::OperationQueue> queue, DebugHandler handler);
    void stopKiroImageUpdates();
    void stopKiroAlgsUpdates();
    void stopKiroDebugUpdates();
    bool imageCallbackRegistered() const;
    bool algsCallbackRegistered() const;
    bool debugCallbackRegistered() const;

    // The mode, or none when it cannot be read (logged). `operatingMode` gives 0 then, which is also a real
    // mode: a caller that restores a saved mode reads it with `readOperatingMode`.
    std::optional<uint32_t> readOperatingMode();
    uint32_t operatingMode();
    bool setOperatingMode(uint32_t mode);

    static bool _convertTKDeviceOperatingMode(uint8_t deviceMode, uint32_t* mode);
    // The Ondri device mode of a mode (modes 2, 7, 12, 13 and above 13 have none).
    static bool _convertOSDKiroMode(uint32_t mode, uint8_t* deviceMode);
    bool _convertQuellDeviceAlgsRateToOSDKiroMode(uint32_t* mode);

    void ondriKiroImagePacket(std::span<const uint8_t> packet, std::span<const uint8_t> header) override;
    void ondriKiroAlgorithmPacket(std::span<const uint8_t> packet, std::span<const uint8_t> header) override;
    void ondriKiroDebugPacket(std::span<const uint8_t> packet, std::span<const uint8_t> header) override;
    void quellKiroImagePacket(std::span<const uint8_t> packet) override;
    void quellKiroAlgorithmPacket(std::span<const uint8_t> packet) override;
    void quellKiroDebugPacket(std::span<const uint8_t> packet) override;

private:
    enum class StreamKind { Image, Algs, Debug };
    template <typename Record>
    struct Stream {
        std::vector<std::pair<Handler<Record>, std::shared_ptr<core::OperationQueue>>> table;
        bool registered = false;
    };

    // Switches a stream on or off where the kind needs it; NO when the sensor refused or is of no known kind.
    bool switchStream(StreamKind kind, bool on);
    template <typename Record>
    bool start(Stream<Record>& stream, StreamKind kind, std::shared_ptr<core::OperationQueue> queue,
               Handler<Record> handler, const char* failure);
    template <typename Record>
    void stop(Stream<Record>& stream, StreamKind kind, const char* failure);
    template <typename Record>
    void handOut(Stream<Record>& stream, const std::shared_ptr<Record>& record);

    const std::shared_ptr<TKDevice> m_kiroDevice;
    mutable std::mutex m_mutex;
    Stream<OSDKiroImageData> m_image;
    Stream<OSDKiroAlgsData> m_algs;
    Stream<OSDKiroDebugData> m_debug;
};
