// platform/Services/NotificationSettingsGateway.h
#pragma once
#include <cstdint>
#include <memory>

// Changes the notification settings: the behaviour override (do not disturb) with the source asking for it.
// Invalidated, it changes nothing.
class NotificationSettingsGateway {
public:
    static std::shared_ptr<NotificationSettingsGateway> create();

    // Answers NO when the gateway was invalidated.
    bool setBehaviorOverrideStatus(int64_t status, int64_t source);
    void invalidate() { m_valid = false; }
    bool isValid() const { return m_valid; }

private:
    bool m_valid = true;
};
