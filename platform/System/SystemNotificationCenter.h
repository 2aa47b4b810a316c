// platform/System/SystemNotificationCenter.h
#pragma once
#include <Core/DispatchQueue.h>
#include <Core/Object.h>
#include <System/NotifyService.h>
#include <memory>
#include <string>

namespace sys {

// Observers of system-wide notifications by name, over NotifyService:
//
//     auto observer = center->addObserver("com.tamber.Quickdeck.kSilentModeChanged", queue, handler);
//     center->post("com.tamber.Quickdeck.kSilentModeChanged");
//     center->removeObserver(observer);
//
// An observer is also removed when its token is dropped.
class SystemNotificationCenter {
public:
    using Handler = NotifyService::Handler;

    class Observer : public core::Object {
    public:
        ~Observer() override;
        const std::string& name() const { return m_name; }
        bool isRemoved() const { return m_token == 0; }
        std::string description() const override;

    private:
        friend class SystemNotificationCenter;
        std::weak_ptr<NotifyService> m_service;
        std::string m_name;
        int m_token = 0;
    };

    static std::shared_ptr<SystemNotificationCenter> shared();
    static void setShared(std::shared_ptr<SystemNotificationCenter> center);   // test seam; empty = made again
    explicit SystemNotificationCenter(std::shared_ptr<NotifyService> service);

    // Empty when the name is not valid or the system server cannot be reached.
    std::shared_ptr<Observer> addObserver(const std::string& name, std::shared_ptr<core::DispatchQueue> queue,
                                          Handler handler);
    void removeObserver(const std::shared_ptr<Observer>& observer);
    uint32_t post(const std::string& name);

private:
    std::shared_ptr<NotifyService> m_service;
};

}
