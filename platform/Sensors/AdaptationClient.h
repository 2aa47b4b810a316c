// platform/Sensors/AdaptationClient.h
#pragma once
#include <memory>

namespace sys {
class NotifyService;
}

// The display's colour adaptation to the ambient light, on unless turned off, as every process of the watch
// sees it (kept in the state of a system-wide notification name, posted on each change).
class AdaptationClient {
public:
    static constexpr const char* kStateName = "com.tamber.display.coloradaptation";

    explicit AdaptationClient(std::shared_ptr<sys::NotifyService> notify);

    // YES when adaptation is on; NO also when the state cannot be read.
    bool getEnabled() const;
    bool setEnabled(bool enabled);

private:
    std::shared_ptr<sys::NotifyService> m_notify;
};
