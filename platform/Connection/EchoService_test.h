// A service for the connection's tests, in the test's own process.
#pragma once
#include <Connection/Connection.h>
#include <Connection/Listener.h>
#include <Core/Semaphore.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <mutex>
#include <string>
#include <vector>

namespace connection_test {

using ipc::Connection;
using ipc::Listener;
using ipc::PeerRequirement;

constexpr double kSafety = 20;   // real seconds; only a guard against a hang

inline bool waitFor(const std::shared_ptr<core::Semaphore>& s)
{
    return s->wait(core::Deadline::after(kSafety));
}

inline bool onReadingThread()
{
    return ipc::SocketLoop::shared()->isCurrent();
}

// The answer to one call, as its response saw it (read it once `done` is signalled).
struct Answer {
    std::optional<core::Array> reply;
    core::ErrorPtr error;
    bool onReadingThread = false;
    std::shared_ptr<core::Semaphore> done = core::Semaphore::create();
    Connection::Response handler()
    {
        return [this](std::optional<core::Array> r, core::ErrorPtr e) {
            reply = std::move(r);
            error = std::move(e);
            onReadingThread = connection_test::onReadingThread();
            done->signal();
        };
    }
};

// One call as the service handled it: its operation, its first argument when that is a number (else -1), and
// whether it ran on the thread that read it.
struct Handled {
    std::string operation;
    int64_t argument;
    bool onReadingThread;
};

// What the service saw. Shared with the handlers, which may still run after the service object is gone.
struct EchoState {
    std::mutex mutex;
    std::vector<std::shared_ptr<Connection>> connections;
    std::vector<std::string> calls;
    std::vector<Handled> handled;
    std::shared_ptr<core::Semaphore> called = core::Semaphore::create();
    std::shared_ptr<core::Semaphore> invalidated = core::Semaphore::create();
    std::shared_ptr<core::Semaphore> gate = core::Semaphore::create();   // "slow" and "hold" calls wait for a signal
    std::vector<core::ErrorPtr> invalidations;
};

// Echoes every call (the reply carries its arguments) and remembers its connections. `quick` names the
// operations handled where they are read; "slow" (never quick) waits for the gate first, and so does "hold",
// which may be quick: a handler that breaks the rule, to hold the reading thread.
struct EchoService {
    std::shared_ptr<Listener> listener;
    std::shared_ptr<EchoState> state = std::make_shared<EchoState>();
    std::mutex& mutex = state->mutex;
    std::vector<std::shared_ptr<Connection>>& connections = state->connections;
    std::vector<std::string>& calls = state->calls;
    std::shared_ptr<core::Semaphore>& called = state->called;
    std::shared_ptr<core::Semaphore>& invalidated = state->invalidated;
    std::vector<core::ErrorPtr>& invalidations = state->invalidations;

    static Connection::QuickOperations everyOperation()
    {
        return [](const std::string&) { return true; };
    }

    explicit EchoService(PeerRequirement clients = PeerRequirement::sameUser(), Connection::QuickOperations quick = {},
                         const std::string& service = "test.echo")
    {
        core::ErrorPtr error;
        listener = Listener::create(service, clients, &error);
        EXPECT_TRUE(listener) << (error ? error->description() : "");
        auto shared = state;
        listener->setNewConnectionHandler([shared, quick](std::shared_ptr<Connection> c) {
            if (quick)
                c->setQuickOperations([quick](const std::string& op) { return op != "slow" && quick(op); });
            c->setExportedHandler([shared](const std::string& op, const core::Array& args, Connection::Reply reply) {
                if (op == "slow" || op == "hold")
                    shared->gate->wait(core::Deadline::after(kSafety));
                {
                    std::lock_guard lock(shared->mutex);
                    shared->calls.push_back(op);
                    shared->handled.push_back({op, args.size() && args[0].isInteger() ? args[0].integerValue() : -1,
                                               onReadingThread()});
                }
                if (reply)
                    reply(args);
                shared->called->signal();
            });
            c->setInvalidationHandler([shared](core::ErrorPtr e) {
                {
                    std::lock_guard lock(shared->mutex);
                    shared->invalidations.push_back(e);
                }
                shared->invalidated->signal();
            });
            {
                std::lock_guard lock(shared->mutex);
                shared->connections.push_back(c);
            }
            c->resume();
            return true;
        });
        listener->resume();
    }
    ~EchoService()
    {
        state->gate->signal();   // a "slow" or "hold" call still waiting ends
        listener->invalidate();
        std::vector<std::shared_ptr<Connection>> all;
        {
            std::lock_guard lock(mutex);
            all = connections;
        }
        for (auto& c : all)
            c->invalidate();
    }

    std::vector<Handled> handled()
    {
        std::lock_guard lock(mutex);
        return state->handled;
    }
};

}
