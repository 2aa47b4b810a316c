/*
 * Serves two channels: one for the diagnostics app, one for the tests and the command line that
 * steer it. A state record from the app is decoded, turned into JSON, written to the state file
 * and added to a list that the control channel reads. In the other direction a control request
 * becomes a message to the app, whose answer is logged and, if wanted, passed back. Call create,
 * then resume, and stop at the end. The connection lists and the records are shared between
 * handlers and guarded by one mutex.
 */
#include <sim/checkwelld/CheckwellDaemon.h>

#include <Core/Json.h>
#include <Core/Log.h>
#include <Core/WatchFileSystem.h>
#include <Diagnostics/Shared/Engine/DADeviceState.h>
#include <Diagnostics/Shared/Engine/DAWMSMessages.h>
#include <sim/checkwelld/DeviceStateJson.h>

namespace {

const core::Log& daemonLog()
{
    static const core::Log log(core::Log::kDefaultCategory, "com.tamber.checkwelld");
    return log;
}

// A reply's data as the control channel shows it: a state record as JSON, anything else as it came.
core::Value readableData(const core::Value& data)
{
    // No error is asked for: data that does not decode is simply not a state record.
    if (auto state = DADeviceState::unarchive(data, nullptr))
        return deviceStateJson(*state);
    return data;
}

}

// Needs both listeners: if either cannot be made, the result is null and the error comes from that
// listener. The given requirement applies to the app's channel only; the control channel takes the
// same user. Nothing is accepted before resume.
std::shared_ptr<CheckwellDaemon> CheckwellDaemon::create(ipc::PeerRequirement clientRequirement, core::ErrorPtr* error)
{
    auto daemon = std::make_shared<CheckwellDaemon>();
    daemon->m_appListener = ipc::Listener::create(DAWMSServiceName, std::move(clientRequirement), error);
    if (!daemon->m_appListener)
        return nullptr;
    daemon->m_controlListener = ipc::Listener::create(kControlServiceName, ipc::PeerRequirement::sameUser(), error);
    if (!daemon->m_controlListener)
        return nullptr;
    return daemon;
}

void CheckwellDaemon::resume()
{
    // The daemon owns the listeners and they own these handlers, so a strong pointer here would
    // keep the daemon alive for good. Once it is gone, new connections are refused.
    std::weak_ptr<CheckwellDaemon> weak = shared_from_this();
    m_appListener->setNewConnectionHandler([weak](std::shared_ptr<ipc::Connection> c) {
        auto self = weak.lock();
        return self && self->acceptApp(c);
    });
    m_controlListener->setNewConnectionHandler([weak](std::shared_ptr<ipc::Connection> c) {
        auto self = weak.lock();
        return self && self->acceptControl(c);
    });
    // Started only after both handlers are set, so that no connection arrives without one.
    m_appListener->resume();
    m_controlListener->resume();
}

// Closes the listeners first, then empties the lists under the lock and cuts the connections
// outside it. The invalidation handler set in track takes the same mutex and would deadlock if it
// ran inside the call while the lock was held. It then finds nothing left to erase.
void CheckwellDaemon::stop()
{
    m_appListener->invalidate();
    m_controlListener->invalidate();
    std::vector<std::shared_ptr<ipc::Connection>> all;
    {
        std::lock_guard lock(m_mutex);
        all = m_apps;
        all.insert(all.end(), m_controls.begin(), m_controls.end());
        m_apps.clear();
        m_controls.clear();
    }
    for (auto& c : all)
        c->invalidate();
}

// The member pointers choose the list and the handler, so both channels share this code. The
// accept methods resume the connection only after this returns, so its first message finds it
// already listed.
void CheckwellDaemon::track(const std::shared_ptr<ipc::Connection>& connection, ConnectionList list, Handler handler)
{
    std::weak_ptr<CheckwellDaemon> weak = shared_from_this();
    std::weak_ptr<ipc::Connection> weakConnection = connection;
    connection->setExportedHandler(
        [weak, handler](const std::string& op, const core::Array& args, ipc::Connection::Reply reply) {
            if (auto self = weak.lock())
                ((*self).*handler)(op, args, std::move(reply));
        });
    // The connection holds this handler, so it is captured weakly; otherwise it would keep itself
    // alive.
    connection->setInvalidationHandler([weak, weakConnection, list](core::ErrorPtr) {
        auto self = weak.lock();
        auto gone = weakConnection.lock();
        if (!self || !gone)
            return;
        std::lock_guard lock(self->m_mutex);
        std::erase((*self).*list, gone);
    });
    std::lock_guard lock(m_mutex);
    (this->*list).push_back(connection);
}

bool CheckwellDaemon::acceptApp(const std::shared_ptr<ipc::Connection>& connection)
{
    track(connection, &CheckwellDaemon::m_apps, &CheckwellDaemon::handleApp);
    daemonLog().log("App connected: %@", connection->peer() ? connection->peer()->description() : std::string("?"));
    connection->resume();
    return true;
}

bool CheckwellDaemon::acceptControl(const std::shared_ptr<ipc::Connection>& connection)
{
    track(connection, &CheckwellDaemon::m_controls, &CheckwellDaemon::handleControl);
    connection->resume();
    return true;
}

// The app that connected last is the one spoken to. If A and then B connect, this gives B, and A
// again once B is gone. The shared pointer keeps the connection alive after the lock is released.
std::shared_ptr<ipc::Connection> CheckwellDaemon::currentApp()
{
    std::lock_guard lock(m_mutex);
    return m_apps.empty() ? nullptr : m_apps.back();
}

// Answers with three values, the success flag and two nulls, and only if the caller wants a reply.
// A wrong operation, a missing name or an undecodable record gives false.
void CheckwellDaemon::handleApp(const std::string& op, const core::Array& args, ipc::Connection::Reply reply)
{
    auto answer = [&](bool success) {
        if (reply)
            reply(core::Array{success, core::Value::null(), core::Value::null()});
    };
    const core::Value* name = args.size() > 0 ? &args[0] : nullptr;
    if (op != DAWMSMessageSendingOperation || !name || !name->ifString()) {
        daemonLog().error("Unexpected call from the app: %@", op);
        return answer(false);
    }
    // Any other message is only logged and acknowledged; nothing of it is stored.
    if (*name->ifString() != DAWMSMessageDeviceState) {
        daemonLog().log("Message from the app: %@", *name->ifString());
        return answer(true);
    }
    core::ErrorPtr error;
    // Without a second argument the state is null and no error is set, which the log below reports
    // as "no data".
    auto state = args.size() > 1 ? DADeviceState::unarchive(args[1], &error) : nullptr;
    if (!state) {
        daemonLog().error("Undecodable device state: %@", error ? error->description() : std::string("no data"));
        return answer(false);
    }
    core::Value json = deviceStateJson(*state);
    // The file first: once a record shows in "states", the file holds it (or a later one).
    core::ErrorPtr writeError;
    // A failed write is only logged: the record still joins the list and the app is still told of
    // success.
    if (!core::WatchFileSystem::writeFileAtomically(kStateFile, core::Json::write(json, {.pretty = true}) + "\n",
                                                    0644, &writeError))
        daemonLog().error("Cannot keep the device state: %@", writeError);
    {
        std::lock_guard lock(m_mutex);
        m_states.push_back(json);
    }
    answer(true);
}

void CheckwellDaemon::handleControl(const std::string& op, const core::Array& args, ipc::Connection::Reply reply)
{
    auto answer = [&](core::Array a) {
        if (reply)
            reply(std::move(a));
    };
    if (op == "state") {
        std::lock_guard lock(m_mutex);
        return answer(core::Array{m_states.empty() ? core::Value::null() : m_states.back()});
    }
    if (op == "states") {
        std::lock_guard lock(m_mutex);
        // The whole list travels as one value of the reply: two records r1 and r2 give [[r1, r2]].
        return answer(core::Array{core::Value(core::Array(m_states))});
    }
    if (op == "replies") {
        std::lock_guard lock(m_mutex);
        return answer(core::Array{core::Value(core::Array(m_replies))});
    }
    if (op == "clients") {
        std::lock_guard lock(m_mutex);
        return answer(core::Array{static_cast<int64_t>(m_apps.size())});
    }
    if (op == "send")
        return sendToApp(args, reply);
    answer(core::Array{false, "unknown control operation"});
}

// The arguments are checked before the app is looked up, so a malformed request is reported as
// such even when no app is connected.
void CheckwellDaemon::sendToApp(const core::Array& args, ipc::Connection::Reply reply)
{
    auto refuse = [&](const char* why) {
        if (reply)
            reply(core::Array{false, why});
    };
    if (args.size() < 3 || !args[0].ifString() || !args[1].ifBoolean() || !args[2].ifString())
        return refuse("send takes a name, expectsResponse and a mode");
    auto app = currentApp();
    if (!app)
        return refuse("no app connected");
    const std::string name = *args[0].ifString();
    const bool expects = *args[1].ifBoolean();
    const std::string mode = *args[2].ifString();
    core::Array message{name, core::Value::null(), expects};
    // Here true means only that the message was handed to the connection; whether the app took it
    // is not known.
    if (mode == "none") {
        app->call(DAWMSMessageReceivingOperation, message);
        if (reply)
            reply(core::Array{true});
        return;
    }
    // Any mode other than "none" and "wait" is treated as "log".
    const bool wait = mode == "wait";
    std::weak_ptr<CheckwellDaemon> weak = shared_from_this();
    app->call(DAWMSMessageReceivingOperation, message,
              [weak, name, wait, reply](std::optional<core::Array> answer, core::ErrorPtr error) {
                  // Parts the app left out become null: an answer of one element gives its name
                  // and null data.
                  core::Value replyName = answer && answer->size() > 0 ? (*answer)[0] : core::Value::null();
                  core::Value replyData =
                      answer && answer->size() > 1 ? readableData((*answer)[1]) : core::Value::null();
                  // Answers are logged in "wait" mode too, and before the reply goes out, so a
                  // client that has its reply also finds it in "replies". A failed call is not
                  // logged. If the daemon is gone by now, a waiting client is still answered.
                  if (auto self = weak.lock(); self && answer) {
                      std::lock_guard lock(self->m_mutex);
                      self->m_replies.push_back(
                          core::Dictionary{{"message", name}, {"replyName", replyName}, {"replyData", replyData}});
                  }
                  if (wait && reply) {
                      if (answer)
                          reply(core::Array{true, replyName, replyData});
                      else
                          reply(core::Array{false, error ? error->localizedDescription() : std::string("no answer")});
                  }
              });
    // The callback replies only when waiting and this line only when not, so the request is
    // answered once.
    if (!wait && reply)
        reply(core::Array{true});
}
