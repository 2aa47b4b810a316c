/*
 * Loads the paired companion from the device profile or a stored pairing record, and carries out
 * unpairing. A registry built from a profile reads the stored record at the first query for the
 * active device, and that record overrides the profile. An unpair request runs on a queue in a
 * fixed order: decide, journal, answer the caller, clear the pairing in memory and on disk, then
 * erase if asked. One non-recursive mutex guards the fields and is released before callbacks and
 * before the unpairing's file writes.
 */
#include <Services/KRPairedDeviceRegistry.h>

#include <Core/Date.h>
#include <Core/DispatchQueue.h>
#include <Core/Json.h>
#include <Core/Log.h>
#include <Core/WatchFileSystem.h>
#include <Hardware/ProfileNode.h>
#include <Hardware/SharedInstance.h>

namespace {

hw::SharedInstance<KRPairedDeviceRegistry>& instance()
{
    static hw::SharedInstance<KRPairedDeviceRegistry> shared;
    return shared;
}

const core::Log& registryLog()
{
    static const core::Log log(core::Log::kDefaultCategory, "com.tamber.pairing");
    return log;
}

// Throws through the node on any other word, so a misspelt setting is reported and not taken as
// "fails".
bool readBegins(const hw::ProfileNode& node)
{
    std::string text = node.string();
    if (text != "begins" && text != "fails")
        node.fail("expected \"begins\" or \"fails\"");
    return text == "begins";
}

// Null gives an empty pointer, meaning no companion. Otherwise pairingID is required and name may
// be absent: {"pairingID": "A1"} gives a device with an empty name. The profile and the stored
// pairing record are both read by this function, so they accept the same form.
std::shared_ptr<KRDevice> readDevice(const hw::ProfileNode& node)
{
    if (node.value().isNull())
        return {};
    node.allowOnly({"name", "pairingID"});
    auto id = node.member("pairingID").string();
    // The limit counts bytes, since size() is used on a std::string.
    if (id.empty() || id.size() > 128)
        node.member("pairingID").fail("a pairing identifier of 1 to 128 characters");
    return std::make_shared<KRDevice>(node.optionalMember("name") ? node.member("name").string() : "", id);
}

}

const std::vector<std::string>& KRPairedDeviceRegistry::userDataPaths()
{
    static const std::vector<std::string> paths = {"/var/mobile", "/var/root/Library/Preferences"};
    return paths;
}

std::shared_ptr<KRPairedDeviceRegistry> KRPairedDeviceRegistry::sharedInstance()
{
    return instance().get();
}

void KRPairedDeviceRegistry::setShared(std::shared_ptr<KRPairedDeviceRegistry> registry)
{
    instance().set(std::move(registry));
}

std::shared_ptr<KRPairedDeviceRegistry> KRPairedDeviceRegistry::create(std::shared_ptr<KRDevice> activeDevice)
{
    auto registry = std::make_shared<KRPairedDeviceRegistry>();
    registry->m_active = std::move(activeDevice);
    return registry;
}

std::shared_ptr<KRPairedDeviceRegistry> KRPairedDeviceRegistry::fromProfile(const core::DeviceProfile& profile,
                                                                            core::ErrorPtr* error)
{
    // Keys that are absent leave the defaults in place: no active device, and unpairing begins
    // both with and without one.
    auto registry = load(profile, "pairing", error, [] { return create(); },
                         [](auto& r, const hw::ProfileNode& section) {
                             section.allowOnly({"activeDevice", "unpairWithDevice", "unpairWithoutDevice"});
                             if (auto device = section.optionalMember("activeDevice"))
                                 r->m_active = readDevice(*device);
                             if (auto begins = section.optionalMember("unpairWithDevice"))
                                 r->m_beginsWithDevice = readBegins(*begins);
                             if (auto begins = section.optionalMember("unpairWithoutDevice"))
                                 r->m_beginsWithoutDevice = readBegins(*begins);
                         });
    registry->m_recordPending = true;   // read on first use, from the watch this process runs on
    return registry;
}

// The caller must hold m_mutex. With no record file the device from the profile stays.
void KRPairedDeviceRegistry::applyPairingRecord()
{
    // A pairing record left by an earlier unpairing on this watch tells the truth about the active device.
    auto text = core::WatchFileSystem::readFile(kPairingRecordPath, nullptr, 64 * 1024);
    if (!text)
        return;
    core::ErrorPtr parseError;
    auto record = core::Json::parse(*text, &parseError);
    try {
        hw::ProfileNode node(record, kPairingRecordPath);
        node.allowOnly({"activeDevice"});
        // The assignment happens only after readDevice has returned, so a record that fails to
        // read leaves the earlier active device untouched. A record of {"activeDevice": null}
        // clears it.
        m_active = readDevice(node.member("activeDevice"));
    } catch (const hw::ProfileFailure& failure) {
        registryLog().error("pairing record unreadable (%@): %@", parseError ? parseError->localizedDescription() : "",
                            failure.what());
    }
}

// May read a file on the first call for a registry made by fromProfile. One made by create has no
// pending record and returns the device it was given.
std::shared_ptr<KRDevice> KRPairedDeviceRegistry::getActivePairedDevice() const
{
    std::lock_guard lock(m_mutex);
    if (m_recordPending) {
        // Cleared before the read, so the record is tried once even when it turns out to be
        // unreadable.
        m_recordPending = false;
        const_cast<KRPairedDeviceRegistry*>(this)->applyPairingRecord();
    }
    return m_active;
}

void KRPairedDeviceRegistry::setQueue(std::shared_ptr<core::DispatchQueue> queue)
{
    std::lock_guard lock(m_mutex);
    m_queue = std::move(queue);
}

void KRPairedDeviceRegistry::setUnpairBegins(bool withDevice, bool withoutDevice)
{
    std::lock_guard lock(m_mutex);
    m_beginsWithDevice = withDevice;
    m_beginsWithoutDevice = withoutDevice;
}

core::Array KRPairedDeviceRegistry::requests() const
{
    std::lock_guard lock(m_mutex);
    return core::Array(m_requests);
}

// Returns at once; the outcome is reported through operationHasBegun, which may be empty. The
// registry must be owned by a shared_ptr, as shared_from_this needs one.
void KRPairedDeviceRegistry::unpairWithDevice(std::shared_ptr<KRDevice> device, bool shouldObliterate,
                                              OperationHasBegun operationHasBegun)
{
    auto self = shared_from_this();
    std::shared_ptr<core::DispatchQueue> queue;
    {
        std::lock_guard lock(m_mutex);
        // The queue is picked when the request is made, so a later setQueue affects only later
        // requests.
        queue = m_queue ? m_queue : core::DispatchQueue::global();
    }
    queue->async([self, device, shouldObliterate, operationHasBegun] {
        bool begins;
        {
            std::lock_guard lock(self->m_mutex);
            // The choice depends on the device passed in, not on the active device. With
            // m_beginsWithDevice false and m_beginsWithoutDevice true, passing a device fails and
            // passing null begins.
            begins = device ? self->m_beginsWithDevice : self->m_beginsWithoutDevice;
        }
        core::ErrorPtr error;
        if (!begins)
            error = core::Error::create(kErrorDomain, kErrorUnpairDidNotBegin,
                                        device ? "unpairing with the companion did not begin"
                                               : "unpairing without a companion did not begin");
        // Journalled before the answer, so a caller that has been answered already finds its
        // request in requests(). Requests that did not begin are journalled too.
        self->journal(core::Dictionary{
            {"device", device ? core::Value(device->pairingID()) : core::Value()},
            {"obliterate", core::Value(shouldObliterate)},
            {"began", core::Value(begins)},
            {"error", error ? core::Value(error->localizedDescription()) : core::Value()},
            {"date", core::Value(core::Date::now().iso8601())},
        });
        // Called without the lock, so the callback may call back into the registry. At this point
        // the active device has not been cleared yet.
        if (operationHasBegun)
            operationHasBegun(error);
        if (!begins)
            return;
        {
            std::lock_guard lock(self->m_mutex);
            self->m_active.reset();
            // Without this, a first query made after the unpairing could read an older record and
            // bring the device back.
            self->m_recordPending = false;
        }
        core::ErrorPtr writeError;
        if (!core::WatchFileSystem::writeFileAtomically(kPairingRecordPath, "{\"activeDevice\": null}\n", 0644, &writeError))
            registryLog().error("pairing record not cleared: %@", writeError->localizedDescription());
        // Runs even if the pairing record could not be written, since that failure is only logged.
        if (shouldObliterate)
            self->erase(device);
    });
}

// A path that cannot be removed does not stop the next one. If one of the two paths fails, the
// record lists one entry under removed and one under failures, the latter with its reason.
void KRPairedDeviceRegistry::erase(const std::shared_ptr<KRDevice>& device)
{
    core::MutableArray removed, failures;
    for (const auto& path : userDataPaths()) {
        core::ErrorPtr error;
        if (core::WatchFileSystem::removeTree(path, &error))
            removed.append(core::Value(path));
        else
            failures.append(core::Value(path + ": " + (error ? error->localizedDescription() : "")));
    }
    core::Dictionary record{
        {"erased", core::Value(core::Date::now().iso8601())},
        {"unpairedDevice", device ? core::Value(device->pairingID()) : core::Value()},
        {"removed", core::Value(removed.build())},
        {"failures", core::Value(failures.build())},
    };
    core::ErrorPtr error;
    if (!core::WatchFileSystem::writeFileAtomically(kEraseRecordPath, core::Json::write(core::Value(record)) + "\n", 0644,
                                                    &error))
        registryLog().error("erase record not written: %@", error->localizedDescription());
    registryLog().log("watch erased: %lld removed, %lld failed", static_cast<long long>(removed.build().size()),
                      static_cast<long long>(failures.build().size()));
}

// Must be called without the lock, which it takes itself. The file is rewritten with this
// registry's whole list each time, from a copy, so the disk write does not hold up other callers.
void KRPairedDeviceRegistry::journal(const core::Dictionary& request)
{
    core::Array all;
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(core::Value(request));
        all = core::Array(m_requests);
    }
    core::ErrorPtr error;
    if (!core::WatchFileSystem::writeFileAtomically(kRequestJournalPath, core::Json::write(core::Value(all)) + "\n", 0644,
                                                    &error))
        registryLog().error("unpair request not journalled: %@", error->localizedDescription());
}
