// platform/Sensors/TamberElementsManager.h
#pragma once
#include <Core/Object.h>
#include <Core/RunLoop.h>
#include <Core/Timer.h>
#include <Sensors/TEDevice.h>
#include <Sensors/TamberElementsManagerDelegate.h>
#include <memory>
#include <mutex>

// The sensor-elements library's device manager. Made on a thread, it delivers everything (its own callbacks
// and its devices' samples) on that thread's run loop. `start` adds the watch's heart-rate device (if it has
// one) `appearsAfter` seconds later; `stop` ends the callbacks and the device's stream.
class TamberElementsManager : public core::Object {
public:
    static std::shared_ptr<TamberElementsManager> create();
    ~TamberElementsManager() override;

    void setDelegate(std::weak_ptr<TamberElementsManagerDelegate> delegate);
    void start();
    void stop();

    // The device added so far (test seam), and its removal as the library would report it.
    std::shared_ptr<TEDevice> device() const;
    void removeDevice();

    explicit TamberElementsManager(std::shared_ptr<core::RunLoop> runLoop);

private:
    void addDevice();
    std::shared_ptr<TamberElementsManagerDelegate> delegate() const;

    const std::shared_ptr<core::RunLoop> m_runLoop;
    mutable std::mutex m_mutex;
    std::weak_ptr<TamberElementsManagerDelegate> m_delegate;
    std::shared_ptr<core::Timer> m_pending;
    std::shared_ptr<TEDevice> m_device;
    bool m_started = false;
};
