// platform/Services/RVSEventFocusManager.h
#pragma once
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>

// Which process the event server treats as in front on the main display: the app named as foreground, and
// whether the system app (the shell) decides focus there. A process that is in front receives the events of
// the front-application routers.
class RVSEventFocusManager {
public:
    static std::shared_ptr<RVSEventFocusManager> sharedInstance();
    static void resetSharedInstance();   // test seam

    bool systemAppControlsFocusOnMainDisplay() const;
    void setSystemAppControlsFocusOnMainDisplay(bool controls);

    struct Foreground {
        std::string bundleIdentifier;
        pid_t pid = 0;
    };
    std::optional<Foreground> foregroundApplicationOnMainDisplay() const;
    void setForegroundApplicationOnMainDisplay(std::string bundleIdentifier, pid_t pid);
    bool isForeground(pid_t pid) const;

private:
    mutable std::mutex m_mutex;
    bool m_systemAppControlsFocus = true;
    std::optional<Foreground> m_foreground;
};
