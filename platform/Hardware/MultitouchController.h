// platform/Hardware/MultitouchController.h
#pragma once
#include <Core/DeviceProfile.h>
#include <Core/Value.h>
#include <Hardware/MTTouch.h>
#include <Hardware/ProfileSubstitute.h>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace hw {

class MTDevice;

// The touch controller of the watch, as the multitouch device interface sees it: whether there is one,
// whether it senses force, what starting it answers, its reports by id and the registry service behind it.
// Loaded from the device profile on first use; tests replace it with `setShared` or change it directly.
class MultitouchController : public ProfileSubstitute {
public:
    struct Report {
        core::Data bytes;           // what a read gives when code is 0
        int32_t code = 0;           // a failing read's return code
    };

    // One multitouch device of the controller, as `MTDevice::createList` walks them.
    struct DeviceInfo {
        uint32_t parserType = 0;
        bool builtIn = true;
    };

    static constexpr size_t kMaxDevices = 16;

    static std::shared_ptr<MultitouchController> shared();
    static void setShared(std::shared_ptr<MultitouchController> controller);   // test seam; empty = load again
    static std::shared_ptr<MultitouchController> create(bool present = true);
    static std::shared_ptr<MultitouchController> fromProfile(const core::DeviceProfile& profile,
                                                             core::ErrorPtr* error);

    bool isPresent() const;
    void setPresent(bool present);
    bool supportsForce() const;
    void setSupportsForce(bool supports);
    int32_t startCode() const;          // 0: starting succeeds
    void setStartCode(int32_t code);
    // The registry matching that finds the controller's service (empty: no service).
    core::Dictionary serviceMatching() const;
    void setServiceMatching(core::Dictionary matching);

    std::optional<Report> report(uint8_t id) const;
    void setReport(uint8_t id, core::Data bytes);
    void setReportFailure(uint8_t id, int32_t code);

    // The devices (default: one built-in device); the first built-in one is the default device.
    std::vector<DeviceInfo> devices() const;
    void setDevices(std::vector<DeviceInfo> devices);
    std::optional<size_t> builtInDevice() const;

    // Sends a path update from device `index` to every open handle of it (the wearer's touches come this way
    // to the built-in device; tests call it directly). Handles deliver it on their run loops.
    void sendPathUpdate(size_t index, const MTTouch& touch);

    // Book-keeping of the device handles, for tests: how many are open now, and the last start option.
    int openHandles() const;
    std::optional<uint32_t> lastStartOption() const;

private:
    friend class MTDevice;
    void noteOpened();
    void noteReleased();
    void noteStarted(uint32_t option);
    void noteHandle(size_t index, const std::shared_ptr<MTDevice>& device);

    mutable std::mutex m_mutex;
    bool m_present = false;
    bool m_supportsForce = false;
    int32_t m_startCode = 0;
    core::Dictionary m_serviceMatching;
    std::map<uint8_t, Report> m_reports;
    int m_openHandles = 0;
    std::optional<uint32_t> m_lastStartOption;
    std::vector<DeviceInfo> m_devices{DeviceInfo{}};
    std::vector<std::pair<size_t, std::weak_ptr<MTDevice>>> m_handles;
};

}
