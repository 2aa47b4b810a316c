/*
 * Stands in for a battery-usage server that is reached through a port number. The two free
 * functions at the end forward to the shared Lobbor: a caller gets the port from one and passes it
 * to the other. State comes from the device profile or from setters, and a mutex guards the
 * running flag and the times.
 */
#include <Hardware/ProfileNode.h>
#include <Hardware/SharedInstance.h>
#include <Services/Lobbor.h>

namespace services {

namespace {
hw::SharedInstance<Lobbor>& instance()
{
    static hw::SharedInstance<Lobbor> shared;
    return shared;
}
constexpr uint32_t kShellPort = 0x1503;

// Null means the time is unknown, which differs from 0. A negative value or one above 1e9 fails
// the section.
std::optional<float> seconds(const hw::ProfileNode& node)
{
    if (node.value().isNull())
        return std::nullopt;
    double v = node.number();
    if (v < 0 || v > 1e9)
        node.fail("expected seconds from 0 to 1e9, or null");
    return static_cast<float>(v);
}
}

std::shared_ptr<Lobbor> Lobbor::shared()
{
    return instance().get();
}

void Lobbor::setShared(std::shared_ptr<Lobbor> lobbor)
{
    instance().set(std::move(lobbor));
}

std::shared_ptr<Lobbor> Lobbor::create(bool running)
{
    auto l = std::make_shared<Lobbor>();
    l->m_running = running;
    return l;
}

std::shared_ptr<Lobbor> Lobbor::fromProfile(const core::DeviceProfile& profile, core::ErrorPtr* error)
{
    auto lobbor = create(false);
    core::ErrorPtr failure = hw::readProfileSection(profile, "lobbor", [&](const hw::ProfileNode& section) {
        section.allowOnly({"running", "usageTime", "standbyTime"});
        // A section that leaves out "running" counts as running.
        lobbor->setRunning(section.has("running") ? section.member("running").boolean() : true);
        std::optional<float> usage, standby;
        if (auto u = section.optionalMember("usageTime"))
            usage = seconds(*u);
        if (auto s = section.optionalMember("standbyTime"))
            standby = seconds(*s);
        lobbor->setTimes(usage, standby);
    });
    if (failure) {
        // Starts afresh because the reader may have changed the object before failing: with
        // "running" true and "usageTime" -1, the flag is already set when the time is rejected.
        lobbor = create(false);
        lobbor->m_loadError = failure;
        if (error)
            *error = failure;
    }
    return lobbor;
}

bool Lobbor::isRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_running;
}

void Lobbor::setRunning(bool running)
{
    std::lock_guard lock(m_mutex);
    m_running = running;
}

std::optional<float> Lobbor::usageTime() const
{
    std::lock_guard lock(m_mutex);
    return m_usage;
}

std::optional<float> Lobbor::standbyTime() const
{
    std::lock_guard lock(m_mutex);
    return m_standby;
}

void Lobbor::setTimes(std::optional<float> usage, std::optional<float> standby)
{
    std::lock_guard lock(m_mutex);
    m_usage = usage;
    m_standby = standby;
}

uint32_t Lobbor::serverPort() const
{
    // 0 stands for no server. isRunning takes the lock itself, so it must not be held here.
    return isRunning() ? kShellPort : 0;
}

int32_t Lobbor::batteryUsageTimes(uint32_t port, float* usage, float* standby, bool* usageValid,
                                  bool* standbyValid) const
{
    // One lock covers both times, so they come from the same setTimes call.
    std::lock_guard lock(m_mutex);
    // A port obtained earlier stops working once the server is no longer running.
    if (!m_running || port != kShellPort)
        return kNoServer;
    // An unknown time leaves the caller's variable untouched, and null pointers are skipped. With
    // usage 3600 and standby unknown, the call succeeds with usage 3600, usageValid true and
    // standbyValid false.
    if (usage && m_usage)
        *usage = *m_usage;
    if (standby && m_standby)
        *standby = *m_standby;
    if (usageValid)
        *usageValid = m_usage.has_value();
    if (standbyValid)
        *standbyValid = m_standby.has_value();
    return kSuccess;
}

uint32_t LBSLobborServerPort()
{
    return Lobbor::shared()->serverPort();
}

int32_t LBGetBatteryUsageTimesInSeconds(uint32_t port, float* usage, float* standby, bool* usageValid,
                                        bool* standbyValid)
{
    return Lobbor::shared()->batteryUsageTimes(port, usage, standby, usageValid, standbyValid);
}

}
