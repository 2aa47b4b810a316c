/*
 * Holds a watch's touch hardware as settings, filled from a profile or by setters: presence, force
 * support, start code, reports and devices. Handles read these settings and note here when they
 * are opened, started and released; they are listed weakly so that sendPathUpdate can find them.
 * One mutex guards the fields, and getters return copies. It is let go before deliver is called,
 * because handles call in here while holding their own lock.
 */
#include <Hardware/MTDevice.h>
#include <Hardware/MultitouchController.h>
#include <Hardware/MultitouchWearer.h>
#include <Hardware/ProfileNode.h>
#include <Hardware/ReturnCode.h>
#include <Hardware/SharedInstance.h>

namespace hw {

namespace {
// A static inside a function is built on first use, so it is ready even for a caller that runs
// while other globals are being initialized.
SharedInstance<MultitouchController>& instance()
{
    static SharedInstance<MultitouchController> shared;
    return shared;
}
}

std::shared_ptr<MultitouchController> MultitouchController::shared()
{
    // Runs on each call, so install has to tolerate being repeated.
    MultitouchWearer::install();
    return instance().get();
}

void MultitouchController::setShared(std::shared_ptr<MultitouchController> controller)
{
    instance().set(std::move(controller));
}

std::shared_ptr<MultitouchController> MultitouchController::create(bool present)
{
    auto controller = std::make_shared<MultitouchController>();
    // Set without the lock: no other thread can have the new controller yet.
    controller->m_present = present;
    return controller;
}

std::shared_ptr<MultitouchController> MultitouchController::fromProfile(const core::DeviceProfile& profile,
                                                                        core::ErrorPtr* error)
{
    // Starts from an absent controller, which is also what a profile without a multitouch section
    // ends up with.
    auto make = [] { return create(false); };
    return load(profile, "multitouch", error, make, [&](auto& controller, const ProfileNode& section) {
        section.allowOnly({"present", "supportsForce", "startCode", "service", "reports", "devices"});
        // Having the section is enough to make the controller present; only an explicit false
        // turns it off.
        controller->setPresent(section.has("present") ? section.member("present").boolean() : true);
        if (auto force = section.optionalMember("supportsForce"))
            controller->setSupportsForce(force->boolean());
        if (auto code = section.optionalMember("startCode"))
            controller->setStartCode(static_cast<int32_t>(code->integer(INT32_MIN, INT32_MAX)));
        if (auto service = section.optionalMember("service"))
            controller->setServiceMatching(service->object());
        if (auto devices = section.optionalMember("devices")) {
            std::vector<DeviceInfo> list;
            devices->forEachElement([&](const ProfileNode& device) {
                device.allowOnly({"parserType", "builtIn"});
                // Checked before the push, so a list exactly at the limit passes and the next
                // entry fails.
                if (list.size() == kMaxDevices)
                    device.fail("at most 16 multitouch devices");
                DeviceInfo info;
                if (auto type = device.optionalMember("parserType"))
                    info.parserType = static_cast<uint32_t>(type->integer(0, UINT32_MAX));
                if (auto builtIn = device.optionalMember("builtIn"))
                    info.builtIn = builtIn->boolean();
                list.push_back(info);
            });
            // Reached only when the profile lists devices; otherwise the controller keeps the list
            // it began with.
            controller->setDevices(std::move(list));
        }
        if (auto reports = section.optionalMember("reports")) {
            reports->forEachMember([&](const std::string& key, const ProfileNode& report) {
                int id = -1;
                // At most three digits keep stoi far from overflow. 127 passes, 300 parses but is
                // over 255, and x or an empty key leaves -1, so the bad ones end in the same
                // failure. Leading zeros are allowed: 007 means 7.
                if (!key.empty() && key.size() <= 3 && key.find_first_not_of("0123456789") == std::string::npos)
                    id = std::stoi(key);
                if (id < 0 || id > 255)
                    report.fail("a report id is a number from 0 to 255");
                if (report.isBytes()) {
                    controller->setReport(static_cast<uint8_t>(id), report.data());
                } else {
                    // Anything that is not bytes has to describe a failing read, an object with
                    // error and nothing else.
                    report.allowOnly({"error"});
                    auto code = report.member("error").integer(INT32_MIN, INT32_MAX);
                    // 0 is the success code, so a failure carrying it would look like a report
                    // that was read.
                    if (code == 0)
                        report.member("error").fail("a failing read needs a non-zero code");
                    controller->setReportFailure(static_cast<uint8_t>(id), static_cast<int32_t>(code));
                }
            });
        }
    });
}

bool MultitouchController::isPresent() const
{
    std::lock_guard lock(m_mutex);
    return m_present;
}
void MultitouchController::setPresent(bool present)
{
    std::lock_guard lock(m_mutex);
    m_present = present;
}
bool MultitouchController::supportsForce() const
{
    std::lock_guard lock(m_mutex);
    return m_supportsForce;
}
void MultitouchController::setSupportsForce(bool supports)
{
    std::lock_guard lock(m_mutex);
    m_supportsForce = supports;
}
int32_t MultitouchController::startCode() const
{
    std::lock_guard lock(m_mutex);
    return m_startCode;
}
void MultitouchController::setStartCode(int32_t code)
{
    std::lock_guard lock(m_mutex);
    m_startCode = code;
}
core::Dictionary MultitouchController::serviceMatching() const
{
    std::lock_guard lock(m_mutex);
    return m_serviceMatching;
}
void MultitouchController::setServiceMatching(core::Dictionary matching)
{
    std::lock_guard lock(m_mutex);
    m_serviceMatching = std::move(matching);
}

std::optional<MultitouchController::Report> MultitouchController::report(uint8_t id) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_reports.find(id);
    // Keeps an unknown id apart from a failing one: getReport turns the empty result into
    // kReturnUnsupported, while a stored failure gives its own code.
    if (it == m_reports.end())
        return std::nullopt;
    return it->second;
}

void MultitouchController::setReport(uint8_t id, core::Data bytes)
{
    std::lock_guard lock(m_mutex);
    // Replaces whatever the id had before, a failure included.
    m_reports[id] = Report{std::move(bytes), 0};
}

void MultitouchController::setReportFailure(uint8_t id, int32_t code)
{
    std::lock_guard lock(m_mutex);
    // A code of 0 becomes kReturnError, since getReport would take 0 for success and hand out an
    // empty report.
    m_reports[id] = Report{core::Data(), code ? code : kReturnError};
}

int MultitouchController::openHandles() const
{
    std::lock_guard lock(m_mutex);
    return m_openHandles;
}

std::optional<uint32_t> MultitouchController::lastStartOption() const
{
    std::lock_guard lock(m_mutex);
    return m_lastStartOption;
}

void MultitouchController::noteOpened()
{
    std::lock_guard lock(m_mutex);
    // Raised by open and lowered by a handle's first release, so it counts unreleased handles, not
    // objects still in memory.
    ++m_openHandles;
}

void MultitouchController::noteReleased()
{
    std::lock_guard lock(m_mutex);
    --m_openHandles;
}

void MultitouchController::noteStarted(uint32_t option)
{
    std::lock_guard lock(m_mutex);
    m_lastStartOption = option;
}

}

namespace hw {

std::vector<MultitouchController::DeviceInfo> MultitouchController::devices() const
{
    std::lock_guard lock(m_mutex);
    return m_devices;
}

void MultitouchController::setDevices(std::vector<DeviceInfo> devices)
{
    std::lock_guard lock(m_mutex);
    // Open handles copied their info when they were made, so a new list does not change what they
    // answer. Updates still reach them by index.
    m_devices = std::move(devices);
}

std::optional<size_t> MultitouchController::builtInDevice() const
{
    std::lock_guard lock(m_mutex);
    for (size_t i = 0; i < m_devices.size(); ++i)
        if (m_devices[i].builtIn)
            return i;
    return std::nullopt;
}

void MultitouchController::noteHandle(size_t index, const std::shared_ptr<MTDevice>& device)
{
    std::lock_guard lock(m_mutex);
    // Expired entries are removed only here, as another handle is opened, which keeps dead ones
    // from piling up.
    std::erase_if(m_handles, [](auto& h) { return h.second.expired(); });
    m_handles.push_back({index, device});
}

void MultitouchController::sendPathUpdate(size_t index, const MTTouch& touch)
{
    // The handles are gathered under the lock but called after it. deliver takes a handle's lock,
    // while start holds that lock and calls noteStarted, so delivering with this lock held could
    // deadlock. The strong references keep the targets alive until then, and a released handle
    // that is still listed ignores the update itself.
    std::vector<std::shared_ptr<MTDevice>> targets;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [i, handle] : m_handles)
            if (auto device = handle.lock(); device && i == index)
                targets.push_back(device);
    }
    for (const auto& device : targets)
        device->deliver(touch);
}

}
