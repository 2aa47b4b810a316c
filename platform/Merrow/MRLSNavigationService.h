// platform/Merrow/MRLSNavigationService.h
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// Posted on the default in-process notification center, user info "location" and, when given,
// "dockBundleIdentifier", when the shell navigates.
inline constexpr const char* MRLSNavigationServiceDidNavigateNotification = "MRLSNavigationServiceDidNavigateNotification";

// Moves the shell's own screens: location 0 is the watch face.
class MRLSNavigationService {
public:
    static std::shared_ptr<MRLSNavigationService> sharedService();
    static void resetSharedForTesting();

    void navigateToLocation(uint32_t location, std::optional<std::string> dockBundleIdentifier, bool activateDockApp,
                            std::function<void()> completion);
    std::optional<uint32_t> currentLocation() const;
    unsigned navigationCount() const;

private:
    mutable std::mutex m_mutex;
    std::optional<uint32_t> m_location;
    unsigned m_count = 0;
};
