// platform/System/FrontWindow.h
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <sys/types.h>

namespace sys {

class SystemChannel;

// Which process's window is in front: the last to make a window key and visible, until it hides it (then the
// one before it, if its window is still shown). Touches from the wearer go to that process only.
// ui::Window reports its own windows; code without ui windows calls these itself.
class FrontWindow {
public:
    static std::shared_ptr<FrontWindow> shared();
    static void setShared(std::shared_ptr<FrontWindow> front);   // test seam; empty = made again
    explicit FrontWindow(std::shared_ptr<SystemChannel> channel);

    // `window`: any number that names the window within this process.
    void windowDidBecomeKeyAndVisible(uint64_t window);
    void windowDidHide(uint64_t window);

    bool isFront() const;                       // this process is in front
    std::optional<pid_t> frontProcess() const;  // absent: no window is in front (or no server)

private:
    std::shared_ptr<SystemChannel> m_channel;
};

}
