// platform/Hardware/DeviceRegistry.h
#pragma once
#include <Core/DeviceProfile.h>
#include <Core/Value.h>
#include <Hardware/ProfileSubstitute.h>
#include <Hardware/RegistryEntry.h>
#include <Hardware/RegistryIterator.h>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace hw {

// The registry of the watch this process runs on: named planes ("RegService", the service plane, and
// "DeviceTree"), each a tree of entries under its own root. Loaded from the device profile on first use;
// tests replace it with `setShared`.
//
// A matching dictionary selects entries: "ProviderClass" (the entry's class or one it derives from),
// "NameMatch" (a name or an array of names: the entry's name, its "name" property or one of its
// "compatible" names), "PropertyMatch" (a dictionary of properties that must be equal); any other key is
// a property that must be equal. An empty dictionary matches every entry.
class DeviceRegistry : public ProfileSubstitute, public std::enable_shared_from_this<DeviceRegistry> {
public:
    static constexpr const char* kServicePlane = "RegService";
    static constexpr const char* kDeviceTreePlane = "DeviceTree";

    static std::shared_ptr<DeviceRegistry> shared();
    static void setShared(std::shared_ptr<DeviceRegistry> registry);   // test seam; empty = load again
    static std::shared_ptr<DeviceRegistry> create();                   // no planes
    static std::shared_ptr<DeviceRegistry> fromProfile(const core::DeviceProfile& profile, core::ErrorPtr* error);

    // Planes.
    std::shared_ptr<RegistryEntry> addPlane(const std::string& name);   // its root; the existing one if any
    std::shared_ptr<RegistryEntry> planeRoot(const std::string& name) const;   // empty for an unknown plane
    std::vector<std::string> planeNames() const;

    // Changing the tree invalidates every iterator. Attaching an entry below itself is ignored.
    void attach(const std::shared_ptr<RegistryEntry>& parent, const std::shared_ptr<RegistryEntry>& child);
    void detach(const std::shared_ptr<RegistryEntry>& entry);

    // Walks: a recursive walk of a plane yields its root, then every entry below it, depth first; a plain
    // one yields the root's children. kReturnNotFound for an unknown plane.
    int32_t createIterator(const std::string& plane, bool recursive, std::shared_ptr<RegistryIterator>* out) const;
    // The children (recursive: all descendants) of an entry.
    std::shared_ptr<RegistryIterator> childIterator(const std::shared_ptr<RegistryEntry>& entry, bool recursive) const;

    // Matching over every plane, in plane order, depth first.
    std::shared_ptr<RegistryEntry> matchingService(const core::Dictionary& matching) const;
    std::vector<std::shared_ptr<RegistryEntry>> matchingServices(const core::Dictionary& matching) const;
    static bool matches(const RegistryEntry& entry, const core::Dictionary& matching);
    static core::Dictionary matchingForClass(const std::string& className);
    static core::Dictionary matchingForName(const std::string& name);

    // Test hooks: make every live iterator invalid now, or after the given number of further steps of any
    // iterator (so that a walk is cut in the middle).
    void invalidateIterators();
    void invalidateIteratorsAfterSteps(int steps);

    uint64_t generation() const { return m_generation.load(); }
    DeviceRegistry() = default;

private:
    friend class RegistryIterator;
    void noteStep() const;
    std::vector<std::shared_ptr<RegistryEntry>> allEntries() const;

    mutable std::mutex m_mutex;
    std::vector<std::pair<std::string, std::shared_ptr<RegistryEntry>>> m_planes;
    mutable std::atomic<uint64_t> m_generation{1};
    mutable std::atomic<int> m_stepsUntilInvalidation{-1};
};

}
