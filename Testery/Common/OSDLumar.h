// Testery/Common/OSDLumar.h
#pragma once
#include <Core/Error.h>
#include <Core/Object.h>
#include <Core/OperationQueue.h>
#include <Core/Value.h>
#include <Sensors/TEDevice.h>
#include <Sensors/TEInputDelegate.h>
#include <Sensors/TamberElementsManager.h>
#include <Testery/Common/OSDLumarData.h>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <utility>
#include <vector>

// Access to the heart-rate optical sensor through the sensor-elements library. `init` waits (running the
// calling thread's run loop) up to 10.0 s for the library to add a device of an adopted kind (Ondri or Sulfe);
// the library's callbacks then come on that run loop. Every sample becomes one OSDLumarData handed to each
// registered handler on its own operation queue. Errors: domain "com.tamber.osdiags.OSDLumar".
//
//     auto lumar = OSDLumar::init();           // empty without a sensor
//     lumar->startLumarUpdatesToQueue(queue, handler);
//     ...
//     lumar->stopLumarUpdates();
class OSDLumar : public core::Object, public TamberElementsManagerDelegate, public TEInputDelegate {
public:
    static constexpr const char* kErrorDomain = "com.tamber.osdiags.OSDLumar";
    static constexpr double kDeviceWait = 10.0;
    using Handler = std::function<void(std::shared_ptr<OSDLumarData> data, core::ErrorPtr error)>;
    using HandlerRef = std::shared_ptr<const Handler>;   // a handler is registered by identity

    static std::shared_ptr<OSDLumar> init();
    ~OSDLumar() override;

    bool lumarAvailable() const;
    void startLumarUpdatesToQueue(std::shared_ptr<core::OperationQueue> queue, HandlerRef handler);
    void startLumarUpdates();
    void stopLumarUpdates();

    // The getters give 0 when the value cannot be read; the `get` forms tell a failed read apart.
    uint8_t scanSchedule();
    bool getScanSchedule(uint8_t* schedule);
    bool setScanSchedule(uint8_t schedule);
    uint8_t digiPotSource();
    bool getDigiPotSource(uint8_t* source);
    bool setDigiPotSource(uint8_t source);

    std::optional<core::Dictionary> getCrititcalErrors();
    // The critical errors present in a feature report (bytes 1 to 20), empty when none; a report shorter than
    // 21 bytes gives none.
    static std::optional<core::Dictionary> criticalErrorsFromReport(std::span<const uint8_t> report);
    bool checkHWStatus(core::ErrorPtr* error);

    std::shared_ptr<OSDLumarData> lumarData() const;
    void setLumarData(std::shared_ptr<OSDLumarData> data);
    void _setLumarData(std::shared_ptr<OSDLumarData> data) { setLumarData(std::move(data)); }
    std::vector<std::pair<HandlerRef, std::shared_ptr<core::OperationQueue>>> _operationQueueTable() const;
    bool startedDataStream() const;

    // TamberElementsManagerDelegate
    void deviceManagerAddedDevice(TamberElementsManager& manager, const std::shared_ptr<TEDevice>& device) override;
    void deviceManagerRemovedDevice(TamberElementsManager& manager, const std::shared_ptr<TEDevice>& device) override;
    // TEInputDelegate
    void tamberElementsLumarInput(std::span<const uint8_t> summary, TEDevice& device) override;
    void tamberElementsSulfeRawPacket(std::span<const uint8_t> packet) override;
    void teSulfeLumarHALPacket(std::span<const uint8_t> packet) override;
    void teSulfeLumarRawPPGPacket(std::span<const uint8_t> packet) override;
    void teSulfeLumarHRPacket(std::span<const uint8_t> packet) override;
    void teSulfeLumarLogFeatureReport(std::span<const uint8_t> report, uint8_t reportID, bool get) override;

    OSDLumar();

private:
    void fanOut(std::shared_ptr<OSDLumarData> data);
    std::shared_ptr<TEDevice> device() const;

    mutable std::mutex m_mutex;   // the object's lock: stream state and handler table
    std::vector<std::pair<HandlerRef, std::shared_ptr<core::OperationQueue>>> m_operationQueueTable;
    std::shared_ptr<TamberElementsManager> m_elementsManager;
    std::shared_ptr<TEDevice> m_lumarDevice;
    bool m_startedDataStream = false;
    std::shared_ptr<OSDLumarData> m_lumarData;
};
