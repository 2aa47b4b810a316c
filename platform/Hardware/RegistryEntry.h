// platform/Hardware/RegistryEntry.h
#pragma once
#include <Core/Value.h>
#include <Hardware/RegistryValue.h>
#include <Hardware/ReturnCode.h>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace hw {

// One entry of the simulated device registry: a class name (and the classes it derives from), a name,
// typed properties and child entries of the same plane.
class RegistryEntry {
public:
    static std::shared_ptr<RegistryEntry> create(std::string className, std::string name,
                                                 RegistryValue::Entries properties = {},
                                                 std::vector<std::string> superclasses = {});

    uint64_t entryID() const { return m_id; }
    const std::string& className() const { return m_className; }
    const std::string& name() const { return m_name; }
    // Whether the entry is of the class, or derives from it.
    bool conformsTo(const std::string& className) const;

    std::optional<RegistryValue> property(std::string_view key) const;
    std::vector<std::string> propertyKeys() const;
    void setProperty(std::string key, RegistryValue value);
    void removeProperty(std::string_view key);

    // All properties as the system's values; kReturnNotReadable (and nothing) when the entry refuses.
    int32_t copyProperties(core::Dictionary* out) const;
    void setPropertiesReadable(bool readable);   // a controller whose properties cannot be read

    std::vector<std::shared_ptr<RegistryEntry>> children() const;
    std::shared_ptr<RegistryEntry> parent() const { return m_parent.lock(); }

    RegistryEntry(uint64_t id, std::string className, std::string name, RegistryValue::Entries properties,
                  std::vector<std::string> superclasses);

private:
    friend class DeviceRegistry;
    void addChild(const std::shared_ptr<RegistryEntry>& child);
    void removeChild(const RegistryEntry* child);

    const uint64_t m_id;
    const std::string m_className;
    const std::string m_name;
    const std::vector<std::string> m_superclasses;
    mutable std::mutex m_mutex;
    RegistryValue::Entries m_properties;
    bool m_readable = true;
    std::vector<std::shared_ptr<RegistryEntry>> m_children;
    std::weak_ptr<RegistryEntry> m_parent;
};

}
