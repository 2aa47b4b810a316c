/*
 * Lets interactive tests report their configuration and events to the outside while automation is
 * switched on. The static posting calls go to one shared instance, whose post() keeps the record
 * in memory, appends it as a JSON line to the record file and then sends it as a distributed
 * notification. One mutex guards the shared slot, and another one in each instance guards the flag
 * and the records.
 */
#include <Vexbase/VBTestAutomation.h>

#include <System/DistributedNotificationCenter.h>
#include <System/WearerDispatch.h>

#include <Core/Json.h>
#include <Core/WatchFileOpener.h>
#include <Core/WatchFileSystem.h>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::mutex& sharedMutex()
{
    static std::mutex m;
    return m;
}
// Read or changed only with sharedMutex() held, since the language guards just the first
// construction of the static.
std::shared_ptr<VBTestAutomation>& sharedSlot()
{
    static std::shared_ptr<VBTestAutomation> instance;
    return instance;
}

// One line in one write with O_APPEND, so lines of several processes do not mix.
void appendLine(const std::string& line)
{
    // Opened beneath the watch root with no link followed, its folder made the same way.
    std::string_view record = VBTestAutomation::kRecordPath;
    // Cuts the path before its last slash, giving "/var/tmp".
    if (!core::WatchFileSystem::makeDirectories(record.substr(0, record.rfind('/'))))
        return;
    core::FileDescriptor file = core::WatchFileOpener::open(record, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (!file.valid())
        return;
    int fd = file.get();
    std::string text = line + "\n";
    ssize_t written = ::write(fd, text.data(), text.size());
    (void)written;   // best effort: automation records never fail a test
}

}

std::shared_ptr<VBTestAutomation> VBTestAutomation::sharedInstance()
{
    std::lock_guard lock(sharedMutex());
    if (!sharedSlot())
        sharedSlot() = std::make_shared<VBTestAutomation>();
    return sharedSlot();
}

// Callers that still hold the old instance keep it alive, but later posts go to a new one, which
// reads the environment again.
void VBTestAutomation::resetSharedInstance()
{
    std::lock_guard lock(sharedMutex());
    sharedSlot().reset();
}

VBTestAutomation::VBTestAutomation()
{
    // getenv gives null for an unset variable; anything other than exactly "1" leaves automation
    // off.
    const char* env = std::getenv(kEnvironmentName);
    m_enabled = env && std::string(env) == "1";
}

bool VBTestAutomation::testAutomationEnabled() const
{
    std::lock_guard lock(m_mutex);
    return m_enabled;
}

void VBTestAutomation::setTestAutomationEnabled(bool enabled)
{
    std::lock_guard lock(m_mutex);
    m_enabled = enabled;
}

void VBTestAutomation::postConfiguration(const core::Dictionary& configuration)
{
    sharedInstance()->post({"configuration", std::nullopt, configuration});
}

void VBTestAutomation::postInteractiveTestEvent(const std::string& name, const core::Dictionary& info)
{
    sharedInstance()->post({"event", name, info});
}

std::vector<VBTestAutomation::Record> VBTestAutomation::records() const
{
    std::lock_guard lock(m_mutex);
    return m_records;
}

void VBTestAutomation::post(Record record)
{
    {
        // The lock ends before the file write and the notification, so a receiver that calls
        // records() on this thread does not wait for a lock held by its own caller.
        std::lock_guard lock(m_mutex);
        if (!m_enabled)
            return;
        m_records.push_back(record);
    }
    core::MutableDictionary line;
    line.set("kind", record.kind);
    if (record.name)
        line.set("name", *record.name);
    line.set("info", record.info);
    line.set("date", core::Date::now().iso8601());
    line.set("pid", static_cast<int64_t>(::getpid()));
    appendLine(core::Json::write(line.build()));
    // The simulated wearer reacts to the posts through the watch's distributed notifications.
    core::MutableDictionary info;
    info.set("kind", record.kind);
    if (record.name)
        info.set("name", *record.name);
    info.set("info", record.info);
    sys::DistributedNotificationCenter::shared()->post(sys::WearerDispatch::kTestAutomationNotification, "",
                                                       info.build());
}
