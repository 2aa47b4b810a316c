// tests/engine/DaemonControl.h
#pragma once
// The test's side of the stand-in daemon's control service: calls with a bounded wait for the answer.
#include <Connection/Connection.h>
#include <Core/Condition.h>
#include <Core/Semaphore.h>
#include <functional>
#include <optional>
#include <sim/checkwelld/CheckwellDaemon.h>

// Turns the asynchronous replies of the daemon's control service into blocking calls, each limited
// to 20 seconds, over one connection. The queries and send go through call, and the two wait
// methods repeat a query until it gives what the test wants. The connection is resumed on
// construction and invalidated on destruction. A query that gets no answer yields an empty array
// or -1 instead of failing.
class DaemonControl {
public:
    DaemonControl()
        : m_connection(ipc::Connection::create(CheckwellDaemon::kControlServiceName, ipc::PeerRequirement::sameUser()))
    {
        m_connection->resume();
    }
    ~DaemonControl() { m_connection->invalidate(); }

    std::optional<core::Array> call(const std::string& op, core::Array args = {})
    {
        auto done = core::Semaphore::create();
        // Shared by this frame and the reply handler, so a reply that comes after the time-out
        // still has storage to write to.
        auto answer = std::make_shared<std::optional<core::Array>>();
        m_connection->call(op, std::move(args), [done, answer](std::optional<core::Array> reply, core::ErrorPtr) {
            *answer = std::move(reply);
            done->signal();
        });
        if (!done->wait(core::Deadline::after(20)))
            return std::nullopt;
        return *answer;
    }

    core::Array states()
    {
        auto r = call("states");
        return r && !r->empty() && (*r)[0].ifArray() ? *(*r)[0].ifArray() : core::Array();
    }
    core::Array replies()
    {
        auto r = call("replies");
        return r && !r->empty() && (*r)[0].ifArray() ? *(*r)[0].ifArray() : core::Array();
    }
    int64_t clients()
    {
        // -1 means no answer or an empty reply, which keeps a real count of 0 distinct from a
        // failed call.
        auto r = call("clients");
        return r && !r->empty() ? (*r)[0].integerValue() : -1;
    }
    // Sends a message to the app; mode "wait", "log" or "none" (see CheckwellDaemon).
    std::optional<core::Array> send(const std::string& name, bool expects, const std::string& mode)
    {
        return call("send", core::Array{name, expects, mode});
    }

    // Polls (bounded, real time) until `pred` holds for the received records.
    bool waitForStates(const std::function<bool(const core::Array&)>& pred)
    {
        auto c = core::Condition::create();
        // 2000 rounds with pauses of 0.01 s make about 20 s of sleeping, plus the time the calls
        // take.
        for (int i = 0; i < 2000; ++i) {
            if (pred(states()))
                return true;
            std::unique_lock lock(c->mutex());
            c->waitForRealSeconds(lock, 0.01, [] { return false; });
        }
        return false;
    }
    bool waitForClients(int64_t n)
    {
        auto c = core::Condition::create();
        for (int i = 0; i < 2000; ++i) {
            if (clients() == n)
                return true;
            std::unique_lock lock(c->mutex());
            c->waitForRealSeconds(lock, 0.01, [] { return false; });
        }
        return false;
    }

private:
    std::shared_ptr<ipc::Connection> m_connection;
};
