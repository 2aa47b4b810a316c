// sim/movarad/MigrationService.h
#pragma once
#include <Connection/Connection.h>
#include <Connection/Listener.h>
#include <Core/DispatchQueue.h>
#include <Core/Error.h>
#include <Services/MVMessage.h>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The stand-in migration service behind "com.tamber.movara". It runs one migration of a set length, holds its
// progress (percent, whether the graphical progress is shown), answers the clients' requests to hide or show
// it (hiding is refused when so configured), reports every change to the subscribed clients and, when the
// migration ends, calls `onEnded` (the program posts the terminate notification there).
//
//   auto service = MigrationService::create({.seconds = 60}, &error);
//   service->setOnEnded([] { post("com.tamber.Transito.terminate"); });
//   service->resume();
class MigrationService : public std::enable_shared_from_this<MigrationService> {
public:
    struct Options {
        double seconds = 600;        // how long the migration takes
        bool hideSucceeds = true;    // whether a client may hide the progress
        int64_t startPercent = 0;
    };
    struct Request {
        bool show;
        bool answered;   // what the service answered
    };

    static std::shared_ptr<MigrationService> create(Options options, core::ErrorPtr* error);
    ~MigrationService();

    void setOnEnded(std::function<void()> onEnded);
    void resume();   // starts accepting clients and the migration's clock
    void stop();

    MVMessage progress() const;   // the current progress message
    std::vector<Request> requests() const;

    MigrationService(Options options, std::shared_ptr<ipc::Listener> listener);

private:
    void accept(const std::shared_ptr<ipc::Connection>& connection);
    void handle(const std::shared_ptr<ipc::Connection>& connection, const std::string& op, const core::Array& args,
                ipc::Connection::Reply reply);
    void tick();
    void broadcast();

    Options m_options;
    std::shared_ptr<ipc::Listener> m_listener;
    std::shared_ptr<core::DispatchQueue> m_queue = core::DispatchQueue::create("com.tamber.movarad.migration");
    mutable std::mutex m_mutex;
    double m_startTime = 0;
    int64_t m_percent = 0;
    bool m_visible = true;
    bool m_ended = false;
    bool m_stopped = false;
    std::function<void()> m_onEnded;
    std::vector<Request> m_requests;
    std::vector<std::weak_ptr<ipc::Connection>> m_subscribers;
    std::vector<std::shared_ptr<ipc::Connection>> m_connections;
};
