/*
 * Plays a migration whose percentage follows the clock, and tells subscribed clients how far it
 * is. A timer on the queue works out the percentage about once a second and broadcasts changes;
 * clients can also ask for the progress display to be shown or hidden, which is broadcast too.
 * Call create, then resume; it runs until the time is up or stop is called. One mutex guards the
 * state, and calls to connections and to the end callback are made outside it.
 */
#include <sim/movarad/MigrationService.h>

#include <Core/Clock.h>
#include <Core/Log.h>
#include <algorithm>
#include <cmath>

namespace {
const core::Log& serviceLog()
{
    static const core::Log log(core::Log::kDefaultCategory, "com.tamber.movarad");
    return log;
}
}

std::shared_ptr<MigrationService> MigrationService::create(Options options, core::ErrorPtr* error)
{
    auto listener = ipc::Listener::create(MVMessage::kServiceName, ipc::PeerRequirement::sameUser(), error);
    if (!listener)
        return {};
    // tick divides by the duration, so it must not be zero. The start is held within 0 to 100 so
    // that the percentage can neither fall nor pass 100.
    options.seconds = std::max(options.seconds, 0.1);
    options.startPercent = std::clamp<int64_t>(options.startPercent, 0, 100);
    return std::make_shared<MigrationService>(options, std::move(listener));
}

MigrationService::MigrationService(Options options, std::shared_ptr<ipc::Listener> listener)
    : m_options(options), m_listener(std::move(listener)), m_percent(options.startPercent)
{
}

// Runs when no shared pointer is left, so stop must not use shared_from_this.
MigrationService::~MigrationService() { stop(); }

// Set this before the migration ends: tick reads it at that moment, and a callback set later is
// not called.
void MigrationService::setOnEnded(std::function<void()> onEnded)
{
    std::lock_guard lock(m_mutex);
    m_onEnded = std::move(onEnded);
}

// The service must be owned by a shared pointer. The start time is taken before the first tick is
// scheduled, since the percentage is measured from it.
void MigrationService::resume()
{
    std::weak_ptr<MigrationService> weak = shared_from_this();
    m_listener->setNewConnectionHandler([weak](std::shared_ptr<ipc::Connection> connection) {
        auto self = weak.lock();
        if (!self)
            return false;
        self->accept(connection);
        return true;
    });
    {
        std::lock_guard lock(m_mutex);
        m_startTime = core::Clock::current()->monotonic();
    }
    m_listener->resume();
    m_queue->after(1.0, [weak] {
        if (auto self = weak.lock())
            self->tick();
    });
}

// Safe to repeat: later calls return at the flag. A tick still waiting sees the flag too and does
// not schedule another. Stopping does not call the end callback.
void MigrationService::stop()
{
    std::vector<std::shared_ptr<ipc::Connection>> connections;
    {
        std::lock_guard lock(m_mutex);
        if (m_stopped)
            return;
        m_stopped = true;
        connections.swap(m_connections);
    }
    m_listener->invalidate();
    for (auto& c : connections)
        c->invalidate();
}

// Takes the values under one lock so that they belong to the same moment. The mutex is not
// recursive, so callers must not hold it.
MVMessage MigrationService::progress() const
{
    std::lock_guard lock(m_mutex);
    MVMessage m;
    m.kind = MVMessage::Kind::Progress;
    m.percent = m_percent;
    m.visible = m_visible;
    m.ended = m_ended;
    return m;
}

std::vector<MigrationService::Request> MigrationService::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void MigrationService::accept(const std::shared_ptr<ipc::Connection>& connection)
{
    std::weak_ptr<MigrationService> weak = shared_from_this();
    std::weak_ptr<ipc::Connection> weakConnection = connection;
    connection->setExportedHandler([weak, weakConnection](const std::string& op, const core::Array& args,
                                                          ipc::Connection::Reply reply) {
        auto self = weak.lock();
        auto c = weakConnection.lock();
        if (self && c)
            self->handle(c, op, args, std::move(reply));
    });
    {
        std::lock_guard lock(m_mutex);
        // Closed connections are dropped here, when the next one arrives, as no invalidation
        // handler is set.
        std::erase_if(m_connections, [](const auto& c) { return !c->isValid(); });
        m_connections.push_back(connection);
    }
    connection->resume();
}

void MigrationService::handle(const std::shared_ptr<ipc::Connection>& connection, const std::string& op,
                              const core::Array& args, ipc::Connection::Reply reply)
{
    core::ErrorPtr error;
    auto message = MVMessage::decode(op, args, &error);
    // Progress goes from the service to its clients only, so receiving it counts as an error like
    // an undecodable message.
    if (!message || message->kind == MVMessage::Kind::Progress) {
        // A client that sends what no client sends is cut off.
        serviceLog().error("refused a client message: %@", error ? error->localizedDescription() : op);
        connection->invalidate();
        return;
    }
    if (message->kind == MVMessage::Kind::Subscribe) {
        {
            // Listed before the current state is sent: a change in between may reach the client
            // twice but is not missed. A subscription gets no reply; the state comes as a call of
            // its own.
            std::lock_guard lock(m_mutex);
            m_subscribers.push_back(connection);
        }
        auto now = progress();
        connection->call(now.operation(), now.arguments());
        return;
    }
    bool answered;
    bool changed = false;
    {
        std::lock_guard lock(m_mutex);
        // Showing succeeds in every case, hiding only if the options allow it. With hiding
        // refused, a visible display stays visible, the client is told false and nothing is
        // broadcast; the request is recorded all the same.
        answered = message->show || m_options.hideSucceeds;
        if (answered && m_visible != message->show) {
            m_visible = message->show;
            changed = true;
        }
        m_requests.push_back({message->show, answered});
    }
    serviceLog().log("progress %s asked: %s", message->show ? "shown" : "hidden", answered ? "done" : "refused");
    if (reply)
        reply(core::Array{core::Value(answered)});
    if (changed)
        broadcast();
}

void MigrationService::tick()
{
    std::function<void()> ended;
    bool changed = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_stopped || m_ended)
            return;
        double elapsed = core::Clock::current()->monotonic() - m_startTime;
        double fraction = std::min(1.0, elapsed / m_options.seconds);
        // Starting at 40 with 8 seconds in total, 3 seconds give a fraction of 0.375; 60 times
        // that is 22.5, rounded down to 22, so the result is 62. The maximum keeps it from falling
        // below the start.
        int64_t percent = std::max<int64_t>(m_options.startPercent,
                                            m_options.startPercent + static_cast<int64_t>(std::floor(
                                                                         fraction * (100 - m_options.startPercent))));
        if (percent != m_percent) {
            m_percent = percent;
            changed = true;
        }
        // Counts as a change even if the percentage stood still, as with a start at 100, because
        // subscribers must learn of the end.
        if (fraction >= 1.0) {
            m_ended = true;
            changed = true;
            ended = m_onEnded;
        }
    }
    if (changed)
        broadcast();
    // Called after the broadcast and without the lock, so the callback may itself call stop. With
    // no callback set, one more tick is scheduled and returns at once because the end is recorded.
    if (ended) {
        serviceLog().log("migration ended");
        ended();
        return;
    }
    std::weak_ptr<MigrationService> weak = shared_from_this();
    m_queue->after(1.0, [weak] {
        if (auto self = weak.lock())
            self->tick();
    });
}

void MigrationService::broadcast()
{
    // Taken before the lock below, because progress locks the same mutex.
    auto now = progress();
    std::vector<std::shared_ptr<ipc::Connection>> subscribers;
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_subscribers, [](const auto& w) {
            auto c = w.lock();
            return !c || !c->isValid();
        });
        for (auto& w : m_subscribers)
            subscribers.push_back(w.lock());
    }
    // The shared pointers collected above keep the connections alive while they are called without
    // the lock.
    for (auto& c : subscribers)
        c->call(now.operation(), now.arguments());
}
