// platform/Sensors/BlueLightClient.h
#pragma once
#include <memory>

namespace sys {
class NotifyService;
}

// The display's blue-light reduction, as every process of the watch sees it: whether it is on now ("active")
// and whether the wearer allows it at all ("enabled"). Kept in the state of a system-wide notification name,
// posted on each change.
class BlueLightClient {
public:
    static constexpr const char* kStateName = "com.tamber.display.bluelightreduction";

    struct Status {
        bool active = false;
        bool enabled = true;
    };

    explicit BlueLightClient(std::shared_ptr<sys::NotifyService> notify);

    // NO when the state cannot be read (the status is left as it was).
    bool getBlueLightStatus(Status* status) const;
    bool setActive(bool active);
    bool setEnabled(bool enabled);

private:
    bool write(const Status& status);

    std::shared_ptr<sys::NotifyService> m_notify;
};
