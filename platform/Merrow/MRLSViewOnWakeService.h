// platform/Merrow/MRLSViewOnWakeService.h
#pragma once
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Name of the in-process notification posted when the screen wakes; its user info holds the bundle the shell
// brings to the front under "bundleIdentifier" (absent when none asked).
inline constexpr const char* MRLSScreenDidWakeNotification = "MRLSScreenDidWakeNotification";

// Which app the shell shows when the screen wakes: the latest app that asked, until it withdraws its request.
class MRLSViewOnWakeService {
public:
    static std::shared_ptr<MRLSViewOnWakeService> sharedInstance();
    static void resetSharedForTesting();

    // Synchronous. enabled NO withdraws the app's requests. Answers NO for an empty bundle identifier.
    bool setViewOnWake(const std::string& bundleIdentifier, const std::string& requestIdentifier, bool enabled);
    std::optional<std::string> bundleToShowOnWake() const;
    std::optional<std::string> requestIdentifierFor(const std::string& bundleIdentifier) const;

    // The screen woke: posts MRLSScreenDidWakeNotification and answers the bundle shown.
    std::optional<std::string> screenDidWake();

private:
    struct Request {
        std::string bundleIdentifier;
        std::string requestIdentifier;
    };
    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;   // latest last
};
