/*
 * Keeps one migration client per process and carries visibility requests and progress through it.
 * The first use connects to the service if its socket exists, and otherwise, or if connecting
 * fails, builds a local client from the device profile. A remote request travels over the
 * connection and is answered by the reply; a local one is answered by a block on the main queue.
 * Progress from either source ends in update(), which stores the state and tells the handler.
 */
#include <Services/MVMigrationClient.h>

#include <Connection/Connection.h>
#include <Core/DispatchQueue.h>
#include <Core/Log.h>
#include <Core/WatchPath.h>
#include <Hardware/ProfileNode.h>
#include <Services/MVMessage.h>
#include <filesystem>
#include <sys/stat.h>

namespace {

std::mutex s_sharedMutex;
std::shared_ptr<MVMigrationClient>& storage()
{
    static std::shared_ptr<MVMigrationClient> client;
    return client;
}

const core::Log& movaraLog()
{
    static const core::Log log(core::Log::kDefaultCategory, "com.tamber.movara");
    return log;
}

// lstat does not follow links, so only a socket at that very path counts, not a link leading to
// one.
bool serviceIsRunning()
{
    auto path = core::WatchPath::hostPath(std::string("/var/run/") + MVMessage::kServiceName + ".socket");
    struct stat st {};
    return path && ::lstat(path->c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

}

void MVChangeGraphicalProgressVisibility(bool show, std::function<void(bool success)> completion)
{
    MVMigrationClient::sharedClient()->changeVisibility(show, std::move(completion));
}

std::shared_ptr<MVMigrationClient> MVMigrationClient::sharedClient()
{
    // Held through connecting or loading, so two threads asking first at the same time still end
    // up with one client.
    std::lock_guard lock(s_sharedMutex);
    auto& c = storage();
    if (!c) {
        if (serviceIsRunning())
            c = connectToService();
        // A socket file can outlive the process that made it, so a failed connection also falls
        // through to the profile.
        if (!c) {
            core::ErrorPtr error;
            c = fromProfile(*core::DeviceProfile::shared(), &error);
            if (error)
                movaraLog().error("device profile: %@", error->localizedDescription());
        }
    }
    return c;
}

void MVMigrationClient::setShared(std::shared_ptr<MVMigrationClient> client)
{
    std::lock_guard lock(s_sharedMutex);
    storage() = std::move(client);
}

std::shared_ptr<MVMigrationClient> MVMigrationClient::createLocal(State state, bool hideSucceeds)
{
    auto c = std::make_shared<MVMigrationClient>();
    c->m_state = state;
    c->m_hideSucceeds = hideSucceeds;
    return c;
}

std::shared_ptr<MVMigrationClient> MVMigrationClient::fromProfile(const core::DeviceProfile& profile,
                                                                  core::ErrorPtr* error)
{
    return load(profile, "migration", error, [] { return createLocal(); },
                [](auto& c, const hw::ProfileNode& section) {
                    section.allowOnly({"percent", "hideSucceeds", "seconds"});
                    if (auto percent = section.optionalMember("percent"))
                        c->m_state.percent = percent->integer(0, 100);
                    if (auto hide = section.optionalMember("hideSucceeds"))
                        c->m_hideSucceeds = hide->boolean();
                    // Only the range is checked here, 1 to 86400; the value is not kept. The key
                    // must stay in the allowed list, or a profile that sets it for the service
                    // would be refused here.
                    if (auto seconds = section.optionalMember("seconds"))
                        seconds->integer(1, 24 * 3600);   // read by the migration service
                });
}

std::shared_ptr<MVMigrationClient> MVMigrationClient::connectToService()
{
    auto client = std::make_shared<MVMigrationClient>();
    auto connection = ipc::Connection::create(MVMessage::kServiceName, ipc::PeerRequirement::privilegedService("movarad"));
    // The client owns the connection and the connection holds this handler, so a strong capture
    // would keep both alive for good.
    std::weak_ptr<MVMigrationClient> weak = client;
    connection->setExportedHandler([weak](const std::string& op, const core::Array& args, ipc::Connection::Reply reply) {
        core::ErrorPtr error;
        auto message = MVMessage::decode(op, args, &error);
        // A well-formed message of another kind, such as "subscribe", is refused too; it leaves no
        // error, so the log names the operation instead.
        if (!message || message->kind != MVMessage::Kind::Progress) {
            movaraLog().error("migration service sent what a client does not take: %@",
                              error ? error->localizedDescription() : op);
            if (reply)
                reply(core::Array{});
            return;
        }
        if (auto self = weak.lock())
            self->update(State{message->percent, message->visible, message->ended});
        if (reply)
            reply(core::Array{});
    });
    connection->setInvalidationHandler([](core::ErrorPtr error) {
        movaraLog().log("migration service connection ended: %@", error ? error->localizedDescription() : "");
    });
    connection->resume();
    if (!connection->isValid())
        return {};
    client->m_connection = connection;
    // Nothing waits for an answer to the subscription; reports arrive through the exported
    // handler. Until the first one, state() gives the defaults: 0 percent, visible, not ended.
    connection->call(MVMessage::kSubscribe, core::Array{});
    return client;
}

MVMigrationClient::~MVMigrationClient()
{
    if (m_connection)
        m_connection->invalidate();
}

void MVMigrationClient::changeVisibility(bool show, std::function<void(bool success)> completion)
{
    std::shared_ptr<ipc::Connection> connection;
    bool success;
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(show);
        connection = m_connection;
        // Used by the local path only: showing succeeds in every case, hiding only if
        // m_hideSucceeds is set.
        success = show || m_hideSucceeds;
    }
    // The connection was copied under the lock and is called after its release, so a completion
    // may use this client's locking methods.
    if (connection) {
        MVMessage request;
        request.kind = MVMessage::Kind::ChangeVisibility;
        request.show = show;
        connection->call(request.operation(), request.arguments(),
                         [completion](std::optional<core::Array> reply, core::ErrorPtr error) {
                             std::optional<bool> answer;
                             if (reply)
                                 answer = MVMessage::decodeVisibilityReply(*reply, &error);
                             if (!answer)
                                 movaraLog().error("progress visibility not changed: %@",
                                                   error ? error->localizedDescription() : "no answer");
                             // A missing or malformed reply counts as a refusal, so the completion
                             // hears false.
                             if (completion)
                                 completion(answer.value_or(false));
                         });
        return;
    }
    // Keeps the client alive until the block has run. The client must therefore be owned by a
    // shared_ptr, or this throws.
    auto self = shared_from_this();
    core::DispatchQueue::main()->async([self, show, success, completion] {
        if (success) {
            // The state is read when the block runs, not when the request was made, so a hide
            // followed by a show builds on the hide's result and keeps the current percent.
            State s = self->state();
            s.visible = show;
            self->update(s);
        }
        if (completion)
            completion(success);
    });
}

MVMigrationClient::State MVMigrationClient::state() const
{
    std::lock_guard lock(m_mutex);
    return m_state;
}

void MVMigrationClient::setStateHandler(StateHandler handler)
{
    std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
}

void MVMigrationClient::setHideSucceeds(bool succeeds)
{
    std::lock_guard lock(m_mutex);
    m_hideSucceeds = succeeds;
}

void MVMigrationClient::setLocalState(const State& state)
{
    update(state);
}

std::vector<bool> MVMigrationClient::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void MVMigrationClient::update(const State& state)
{
    StateHandler handler;
    {
        std::lock_guard lock(m_mutex);
        // A repeated report stops here, so the handler hears only real changes.
        if (state == m_state)
            return;
        m_state = state;
        handler = m_handler;
    }
    // Called without the lock, because the mutex is not recursive and a handler that asks for
    // state() would otherwise deadlock. Since it is a copy, a handler replaced meanwhile can still
    // hear this one change.
    if (handler)
        handler(state);
}
