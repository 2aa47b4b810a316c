// platform/Services/KFMCompanionLocatorConnection.h
#pragma once
#include <Core/DeviceProfile.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The link to the companion phone's locator: ask the phone to play a sound, or a sound and its light. The
// simulated phone answers after the profile's delay ("companion": {"pingReplyDelay": seconds, "pingReplyCode":
// n}) on a global queue, or never when the delay is null. Requests are recorded.
class KFMCompanionLocatorConnection {
public:
    using Completion = std::function<void(int64_t)>;
    enum class Request { Sound, SoundAndLights };

    static std::shared_ptr<KFMCompanionLocatorConnection> sharedDeviceConnection();
    static void resetSharedForTesting();
    static std::shared_ptr<KFMCompanionLocatorConnection> fromProfile(const core::DeviceProfile& profile,
                                                                      core::ErrorPtr* error);

    void playSoundOnCompanionWithCompletion(Completion completion);
    void playSoundAndLightsOnCompanionWithCompletion(Completion completion);

    // How the simulated phone answers: after `delay` seconds with `code`, or never (no delay).
    void setReply(std::optional<double> delay, int64_t code = 0);
    std::optional<double> replyDelay() const;
    std::vector<Request> requests() const;

private:
    void play(Request request, Completion completion);

    mutable std::mutex m_mutex;
    std::optional<double> m_delay = 1.0;
    int64_t m_code = 0;
    std::vector<Request> m_requests;
};
