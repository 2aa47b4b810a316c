/*
 * Turns a profile's "system" section into a version dictionary and a boot time, and keeps both
 * behind a mutex. fromProfile fills a new object through the same setters that tests use, and
 * hands back an empty object carrying the error when the section is refused. The shared instance
 * sits in a holder made on first use.
 */
#include <Core/Clock.h>
#include <Hardware/ProfileNode.h>
#include <Hardware/SharedInstance.h>
#include <Services/SystemInfo.h>

#include <cmath>

namespace services {

namespace {
hw::SharedInstance<SystemInfo>& instance()
{
    static hw::SharedInstance<SystemInfo> shared;
    return shared;
}

// floor leaves a fraction from 0 up to 1, also for times before 1970. Rounding can lift it to a
// full second: 12.9999997 gives 12 and 1000000, which the carry turns into 13 and 0.
BootTime bootTimeAt(double secondsSince1970)
{
    double whole = std::floor(secondsSince1970);
    auto micro = static_cast<int32_t>(std::llround((secondsSince1970 - whole) * 1e6));
    if (micro >= 1000000) {
        whole += 1;
        micro -= 1000000;
    }
    return BootTime{static_cast<int64_t>(whole), micro};
}
}

std::shared_ptr<SystemInfo> SystemInfo::shared()
{
    return instance().get();
}

void SystemInfo::setShared(std::shared_ptr<SystemInfo> info)
{
    instance().set(std::move(info));
}

std::shared_ptr<SystemInfo> SystemInfo::create()
{
    return std::make_shared<SystemInfo>();
}

// The result is never null. *error is written only on a failure, so after a success it still holds
// whatever it held before.
std::shared_ptr<SystemInfo> SystemInfo::fromProfile(const core::DeviceProfile& profile, core::ErrorPtr* error)
{
    auto info = create();
    core::ErrorPtr failure = hw::readProfileSection(profile, "system", [&](const hw::ProfileNode& section) {
        section.allowOnly({"version", "bootTime", "uptime"});
        if (auto version = section.optionalMember("version")) {
            core::MutableDictionary d;
            version->forEachMember([&](const std::string& key, const hw::ProfileNode& value) {
                d.set(key, value.string());
            });
            info->setVersionDictionary(d.build());
        }
        // Both would write the same field, so the pair is refused, with the error placed at the
        // uptime.
        if (section.has("bootTime") && section.has("uptime"))
            section.member("uptime").fail("give either \"bootTime\" or \"uptime\"");
        if (auto boot = section.optionalMember("bootTime")) {
            double t = boot->number();
            if (t < 0 || t > 4e9)
                boot->fail("expected seconds since 1970");
            info->setBootTime(bootTimeAt(t));
        }
        // An uptime puts the boot that long before the moment the profile is read.
        if (auto uptime = section.optionalMember("uptime")) {
            double u = uptime->number();
            if (u < 0 || u > 1e9)
                uptime->fail("expected seconds from 0 to 1e9");
            info->setBootTime(bootTimeAt(core::Clock::current()->now() - u));
        }
    });
    if (failure) {
        // A new object drops whatever was set before the failure, such as a version read ahead of
        // a bad boot time.
        info = create();
        info->m_loadError = failure;
        if (error)
            *error = failure;
    }
    return info;
}

std::optional<core::Dictionary> SystemInfo::versionDictionary() const
{
    std::lock_guard lock(m_mutex);
    return m_version;
}

void SystemInfo::setVersionDictionary(std::optional<core::Dictionary> version)
{
    std::lock_guard lock(m_mutex);
    m_version = std::move(version);
}

std::optional<BootTime> SystemInfo::bootTime() const
{
    std::lock_guard lock(m_mutex);
    return m_bootTime;
}

void SystemInfo::setBootTime(std::optional<BootTime> bootTime)
{
    std::lock_guard lock(m_mutex);
    m_bootTime = bootTime;
}

}
