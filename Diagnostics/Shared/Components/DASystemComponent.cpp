/*
 * Gathers facts about the watch from device answers, the version dictionary, bundles, the root
 * log, preferences and the shell, and puts them into one profile. Most getters log their name, ask
 * one source and return none when it has nothing; profile() turns none into the null value so that
 * the key stays. The only state kept here is the orientation source, shared by the whole process
 * and guarded by a mutex. Since the getters ask anew, two values in one profile can stem from
 * slightly different moments.
 */
#include <Diagnostics/Shared/Components/DASystemComponent.h>

#include <Core/TimeZone.h>

#include <Core/Clock.h>
#include <Core/DateFormat.h>
#include <Core/Format.h>
#include <Core/Preferences.h>
#include <Diagnostics/Shared/Components/DAComponentLog.h>
#include <Diagnostics/Shared/Components/DADateText.h>
#include <Diagnostics/Shared/Components/DADeviceAnswer.h>
#include <Diagnostics/Shared/Components/DANumberText.h>
#include <Diagnostics/Shared/Components/DAPlatform.h>
#include <Diagnostics/Shared/Engine/DAValueUtilities.h>
#include <Diagnostics/Shared/Engine/DAVocabulary.h>
#include <Hardware/DeviceAnswers.h>
#include <Radios/Telephony.h>
#include <Services/Bundle.h>
#include <Services/FileAttributes.h>
#include <Services/Lobbor.h>
#include <Services/SystemInfo.h>
#include <Vexbase/VBGeneralLogCollector.h>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace {

// Guards s_invertedSource, which is static and so serves every instance; take it for each read or
// write of the source.
std::mutex s_invertedMutex;
std::function<bool()> s_invertedSource;

void logCall(const char* name)
{
    DAComponentLog().log("%s", core::format("-[DASystemComponent %s]", name));
}

// Looks up a text in the system version dictionary. No dictionary, no such key and a value that is
// not a text all give none.
std::optional<std::string> versionEntry(const char* key)
{
    auto version = services::SystemInfo::shared()->versionDictionary();
    // The value points into the dictionary held by version, so the text is copied out before that
    // goes out of scope.
    const core::Value* value = version ? version->find(key) : nullptr;
    if (value && value->isString())
        return *value->ifString();
    return std::nullopt;
}

// Both times start at -1, and that is what callers see for a time the battery call leaves
// unwritten.
struct BatteryTimes {
    float usage = -1.0f;
    float standby = -1.0f;
};

// Each call asks the shell for both times, so reading usage and then standby makes two requests.
BatteryTimes batteryTimes()
{
    BatteryTimes times;
    bool usageValid = false;
    bool standbyValid = false;
    services::LBGetBatteryUsageTimesInSeconds(services::LBSLobborServerPort(), &times.usage, &times.standby,
                                              &usageValid, &standbyValid);
    return times;
}

constexpr const char* kRootPath = "/var/sys/root/";

}

// Replaces the source for all instances; an empty function removes it, and deviceInverted() then
// answers false.
void DASystemComponent::setDeviceInvertedSource(std::function<bool()> source)
{
    std::lock_guard lock(s_invertedMutex);
    s_invertedSource = std::move(source);
}

std::optional<std::string> DASystemComponent::type() const
{
    return DATypeSystem;
}

// Needs a root log: without one the result is none, and the date is not looked up elsewhere.
// lastUpdateDate() works the same way with the other date of the log.
std::optional<std::string> DASystemComponent::lastRestoreDate() const
{
    logCall("lastRestoreDate");
    auto log = VBGeneralLogCollector::latestRootLog();
    return log ? DADateText::typeZero(log->restoreDate()) : std::nullopt;
}

std::optional<std::string> DASystemComponent::lastUpdateDate() const
{
    logCall("lastUpdateDate");
    auto log = VBGeneralLogCollector::latestRootLog();
    return log ? DADateText::typeZero(log->updateDate()) : std::nullopt;
}

// Takes the creation date of the root folder as the erase date, so it does not depend on the root
// log as the restore and update dates do.
std::optional<std::string> DASystemComponent::lastEraseDate() const
{
    logCall("lastEraseDate");
    return rootCreationDate();
}

std::optional<std::string> DASystemComponent::rootCreationDate() const
{
    return DADateText::typeZero(services::fileCreationDate(kRootPath));
}

// Comes from the device answers, while systemVersion() reads the same key from the version
// dictionary. The two can differ, for example "11.2" here and "11.2.1" there, so neither can
// replace the other.
std::optional<std::string> DASystemComponent::deviceVersion() const
{
    logCall("deviceVersion");
    return DADeviceAnswer::text("ProductVersion");
}

bool DASystemComponent::deviceInverted() const
{
    logCall("deviceInverted");
    // The source is copied under the lock and called after it is released. A source that itself
    // calls setDeviceInvertedSource() would otherwise lock the mutex twice, and a slow one would
    // hold up other threads.
    std::function<bool()> source;
    {
        std::lock_guard lock(s_invertedMutex);
        source = s_invertedSource;
    }
    return source ? source() : false;
}

// This is the short version of the main bundle, such as "4.12"; diagnosticsBuild() gives the full
// one, such as "412.3.1".
std::optional<std::string> DASystemComponent::diagnosticsVersion() const
{
    logCall("diagnosticsVersion");
    auto bundle = services::Bundle::main();
    return bundle ? bundle->shortVersion() : std::nullopt;
}

std::optional<std::string> DASystemComponent::marketingVersion() const
{
    logCall("marketingVersion");
    return versionEntry("MarketingVersion");
}

std::optional<std::string> DASystemComponent::systemVersion() const
{
    logCall("systemVersion");
    return versionEntry("ProductVersion");
}

std::optional<std::string> DASystemComponent::diagnosticsBuild() const
{
    logCall("diagnosticsBuild");
    auto bundle = services::Bundle::main();
    return bundle ? bundle->version() : std::nullopt;
}

std::optional<std::string> DASystemComponent::buildVersion() const
{
    logCall("buildVersion");
    return DADeviceAnswer::text("BuildVersion");
}

float DASystemComponent::currentUsageTime() const
{
    logCall("currentUsageTime");
    return batteryTimes().usage;
}

float DASystemComponent::currentStandbyTime() const
{
    logCall("currentStandbyTime");
    return batteryTimes().standby;
}

// Opens the carrier bundle by its path on each call; a watch without that bundle gives none.
std::optional<std::string> DASystemComponent::carrierBundleVersion() const
{
    logCall("carrierBundleVersion");
    auto bundle = services::Bundle::atPath("/var/user/Library/CarrierSettings.bundle");
    return bundle ? bundle->version() : std::nullopt;
}

std::optional<std::string> DASystemComponent::modelNumber() const
{
    logCall("modelNumber");
    return DADeviceAnswer::text("ModelNumber");
}

std::optional<std::string> DASystemComponent::DUID() const
{
    logCall("DUID");
    return DADeviceAnswer::text("DeviceUniqueID");
}

std::optional<std::string> DASystemComponent::serialNumber() const
{
    logCall("serialNumber");
    return DADeviceAnswer::text("SerialNumber");
}

std::optional<std::string> DASystemComponent::carrierName() const
{
    logCall("carrierName");
    return radios::Telephony::shared()->subscriberCarrierName();
}

std::optional<std::string> DASystemComponent::deviceType() const
{
    logCall("deviceType");
    return DADeviceAnswer::text("ProductType");
}

std::optional<std::string> DASystemComponent::cpuArchitecture() const
{
    logCall("cpuArchitecture");
    return DADeviceAnswer::text("CPUArchitecture");
}

std::optional<std::string> DASystemComponent::deviceName() const
{
    logCall("deviceName");
    return DADeviceAnswer::text("UserAssignedDeviceName");
}

std::optional<std::string> DASystemComponent::deviceColor() const
{
    logCall("deviceColor");
    auto color = DADeviceAnswer::text("DeviceColor");
    // The comparison is exact, so "Unknown" passes as a colour. An empty optional is unequal to
    // the text and is returned as none below.
    if (color == "unknown")
        return std::nullopt;
    return color;
}

std::optional<std::string> DASystemComponent::enclosureMaterial() const
{
    logCall("enclosureMaterial");
    auto dmin = DADeviceAnswer::dictionary("DMin");
    // The material code sits under the text key "2", not under a number. A code stored as text,
    // such as "3", is refused rather than parsed.
    const core::Value* code = dmin ? dmin->find("2") : nullptr;
    if (!code || !(code->isInteger() || code->isReal()))
        return std::nullopt;
    return stringForEnclosureMaterial(code->integerValue());
}

// Codes 1 and 3 share one name, as do 2 and 4. A code without a name here, such as 6, gives none,
// which becomes null in the profile.
std::optional<std::string> DASystemComponent::stringForEnclosureMaterial(int64_t code)
{
    switch (code) {
    case 1:
    case 3: return "Silver Aluminum";
    case 2:
    case 4: return "Slate Aluminum";
    case 5: return "Stainless Steel";
    case 7: return "Onyx Stainless Steel";
    case 8: return "Yellow Gold";
    case 9: return "Rose Gold";
    default: return std::nullopt;
    }
}

core::Value DASystemComponent::systemUptime() const
{
    logCall("systemUptime");
    auto boot = services::SystemInfo::shared()->bootTime();
    // An unknown boot time gives the number 0, so the profile shows "0" and not null.
    if (!boot)
        return core::Value(0);
    const double now = core::Clock::current()->now();
    // Splits the clock into whole seconds and microseconds to match the two parts of the boot
    // time. With now at 1767225600.5 and boot at 1767225590 s and 750000 us, the parts are 10 s
    // and -250000 us, which sum to 9.75 s. The negative second part needs no borrow because both
    // are added up as nanoseconds. A fraction rounded up to 1000000 us also carries correctly.
    const double nowSeconds = std::floor(now);
    const auto nowMicroseconds = static_cast<int64_t>(std::llround((now - nowSeconds) * 1e6));
    const int64_t nanoseconds = (static_cast<int64_t>(nowSeconds) - boot->seconds) * 1000000000LL +
                                (nowMicroseconds - boot->microseconds) * 1000LL;
    return core::Value(static_cast<double>(nanoseconds) / 1e9);
}

std::string DASystemComponent::CHIPID() const
{
    logCall("CHIPID");
    // The default 0 makes a missing or non-numeric answer print as "0".
    const int64_t chip = hw::QDGetSInt64Answer("ChipUniqueID", 0);
    // The cast makes a negative answer print as its 64 bits, so -1 becomes "ffffffffffffffff".
    // There is no padding: 0xABCDEF01 prints as eight digits.
    return core::format("%llx", static_cast<unsigned long long>(chip));
}

// Not among the keys of profile(), and neither is productClass().
std::optional<std::string> DASystemComponent::marketingName() const
{
    logCall("marketingName");
    return DADeviceAnswer::text("marketing-name");
}

// Returns the raw date and does not log; setupCompletedDate() logs and formats it. A stored value
// that is neither a date nor readable date text, such as 42 or "yesterday", gives none.
std::optional<core::Date> DASystemComponent::setupAssistantCompletionDate() const
{
    auto domain = core::Preferences::forDomain("com.tamber.ostrelbuddy");
    auto value = domain ? domain->find("SetupLastExit") : std::nullopt;
    if (!value)
        return std::nullopt;
    if (const core::Date* date = value->ifDate())
        return *date;
    // Preference files keep dates as ISO 8601 text.
    if (const std::string* text = value->ifString())
        return core::DateFormat::parseISO8601(*text);
    return std::nullopt;
}

std::optional<std::string> DASystemComponent::setupCompletedDate() const
{
    logCall("setupCompletedDate");
    return DADateText::typeZero(setupAssistantCompletionDate());
}

std::optional<std::string> DASystemComponent::productClass() const
{
    logCall("productClass");
    return DADeviceAnswer::text("DeviceName");
}

std::string DASystemComponent::localTime() const
{
    logCall("localTime");
    // The return type has no room for none, so a failed conversion falls back to the earliest
    // date, and to an empty text if even that cannot be shown.
    if (auto text = DADateText::typeZero(core::Date::now()))
        return *text;
    DAComponentLog().error("Current date is nil.");
    // The most distant past the date text can show.
    return DADateText::typeZero(core::DateFormat::parseISO8601("0001-01-01T00:00:00Z")).value_or("");
}

std::string DASystemComponent::localTimeZone() const
{
    logCall("localTimeZone");
    return core::TimeZone::localName();
}

bool DASystemComponent::isInDiagnosticsMode() const
{
    logCall("isInDiagnosticsMode");
    auto platform = DAPlatform::currentPlatform();
    // Without a current platform the answer is false.
    return platform && platform->isQuadrillActive();
}

// The order of the set calls is the order of the keys, and the tests compare it, so a new key also
// needs a place in their list.
std::optional<core::MutableDictionary> DASystemComponent::profile()
{
    core::MutableDictionary entry;
    entry.set("systemUptime", stringOrNull(DANumberText::decimalText(systemUptime())));
    entry.set("chipid", CHIPID());
    entry.set("deviceName", stringOrNull(deviceName()));
    entry.set("deviceColor", stringOrNull(deviceColor()));
    entry.set("enclosureMaterial", stringOrNull(enclosureMaterial()));
    entry.set("deviceType", stringOrNull(deviceType()));
    entry.set("deviceVersion", stringOrNull(deviceVersion()));
    entry.set("deviceInverted", deviceInverted());
    entry.set("cpuArchitecture", stringOrNull(cpuArchitecture()));
    entry.set("carrierName", stringOrNull(carrierName()));
    // A time the shell does not give appears as the text "-1" here, not as null.
    entry.set("currentStandbyTime", DANumberText::decimalText(currentStandbyTime()));
    entry.set("duid", stringOrNull(DUID()));
    entry.set("modelNumber", stringOrNull(modelNumber()));
    entry.set("carrierBundleVersion", stringOrNull(carrierBundleVersion()));
    entry.set("currentUsageTime", DANumberText::decimalText(currentUsageTime()));
    entry.set("systemBuild", stringOrNull(buildVersion()));
    entry.set("diagnosticsBuild", stringOrNull(diagnosticsBuild()));
    entry.set("systemVersion", stringOrNull(systemVersion()));
    entry.set("deviceSerialNumber", stringOrNull(serialNumber()));
    entry.set("diagnosticsVersion", stringOrNull(diagnosticsVersion()));
    entry.set("lastRestoreDate", stringOrNull(lastRestoreDate()));
    entry.set("lastUpdateDate", stringOrNull(lastUpdateDate()));
    entry.set("lastEraseDate", stringOrNull(lastEraseDate()));
    entry.set("setupCompletedDate", stringOrNull(setupCompletedDate()));
    entry.set("localTimeZone", localTimeZone());
    entry.set("localTime", localTime());
    entry.set("marketingVersion", stringOrNull(marketingVersion()));
    entry.set("inDiagnosticsMode", isInDiagnosticsMode());
    // The base entries follow the own keys, which puts "type" behind them.
    if (auto base = DAComponent::profile())
        entry.addEntries(base->build());
    // Written after the base entries so that this value stands for the key, and it is null when
    // there is no serial number. The same number is also under "deviceSerialNumber".
    entry.set(DASerialNumberKey, stringOrNull(serialNumber()));
    return entry;
}
