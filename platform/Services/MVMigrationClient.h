// platform/Services/MVMigrationClient.h
#pragma once
#include <Core/DeviceProfile.h>
#include <Hardware/ProfileSubstitute.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace ipc {
class Connection;
}

// Hides or shows the migration's graphical progress. The completion, when given, hears whether the change was
// made (YES) or refused (NO); it runs on another thread or later on the main queue, never inside the call.
void MVChangeGraphicalProgressVisibility(bool show, std::function<void(bool success)> completion = {});

// What the migration service reports: how far it got, whether its progress is on screen, whether it ended.
struct MVMigrationState {
    int64_t percent = 0;
    bool visible = true;
    bool ended = false;
    bool operator==(const MVMigrationState&) const = default;
};

// This process's link to the migration service. With the service running on the watch (its socket exists),
// requests go to it and its progress reports come back; without it (unit tests), the client answers itself
// from the profile's "migration" section: {"percent": 0..100, "hideSucceeds": true | false}. Progress is
// shown by MVProgressOverlay from this client's state. Tests replace the client with `setShared`.
class MVMigrationClient : public hw::ProfileSubstitute, public std::enable_shared_from_this<MVMigrationClient> {
public:
    using State = MVMigrationState;
    using StateHandler = std::function<void(const State&)>;

    static std::shared_ptr<MVMigrationClient> sharedClient();
    static void setShared(std::shared_ptr<MVMigrationClient> client);   // test seam; empty = choose again
    static std::shared_ptr<MVMigrationClient> createLocal(State state = {}, bool hideSucceeds = true);
    static std::shared_ptr<MVMigrationClient> fromProfile(const core::DeviceProfile& profile, core::ErrorPtr* error);
    // Connects to the running service; empty when there is none.
    static std::shared_ptr<MVMigrationClient> connectToService();
    ~MVMigrationClient();

    bool isRemote() const { return m_connection != nullptr; }
    void changeVisibility(bool show, std::function<void(bool success)> completion);
    State state() const;
    // Told every state change (on the thread the change arrives on); one handler at a time.
    void setStateHandler(StateHandler handler);

    // Local stand-in: whether hiding succeeds, and the progress the service would report.
    void setHideSucceeds(bool succeeds);
    void setLocalState(const State& state);
    // The visibility requests made so far (YES: show), in order.
    std::vector<bool> requests() const;

private:
    void update(const State& state);

    mutable std::mutex m_mutex;
    State m_state;
    bool m_hideSucceeds = true;
    std::vector<bool> m_requests;
    StateHandler m_handler;
    std::shared_ptr<ipc::Connection> m_connection;
};
