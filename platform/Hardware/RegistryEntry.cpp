/*
 * Keeps one registry entry: its class and superclasses, its properties in the order they were
 * first set, and its children. `create` draws the id from a counter shared by the process, and the
 * constructor passes the properties through `setProperty`, so a key is held once. One mutex guards
 * the properties, the readable flag and the children; the getters return copies, so callers hold
 * no reference into the guarded lists.
 */
#include <Hardware/RegistryEntry.h>

#include <algorithm>
#include <atomic>

namespace hw {

namespace {
// Atomic, so entries created on several threads at once get different ids.
std::atomic<uint64_t> nextEntryID{0x100000100};
}

std::shared_ptr<RegistryEntry> RegistryEntry::create(std::string className, std::string name,
                                                     RegistryValue::Entries properties,
                                                     std::vector<std::string> superclasses)
{
    return std::make_shared<RegistryEntry>(nextEntryID++, std::move(className), std::move(name),
                                           std::move(properties), std::move(superclasses));
}

RegistryEntry::RegistryEntry(uint64_t id, std::string className, std::string name, RegistryValue::Entries properties,
                             std::vector<std::string> superclasses)
    : m_id(id), m_className(std::move(className)), m_name(std::move(name)), m_superclasses(std::move(superclasses))
{
    // A key given twice keeps its first position and takes its last value.
    for (auto& [key, value] : properties)
        setProperty(std::move(key), std::move(value));
}

// Compares whole names and does not follow superclasses further, so an indirect superclass has to
// be in the list itself.
bool RegistryEntry::conformsTo(const std::string& className) const
{
    return m_className == className ||
           std::find(m_superclasses.begin(), m_superclasses.end(), className) != m_superclasses.end();
}

std::optional<RegistryValue> RegistryEntry::property(std::string_view key) const
{
    std::lock_guard lock(m_mutex);
    for (const auto& [k, v] : m_properties)
        if (k == key)
            return v;
    return std::nullopt;
}

std::vector<std::string> RegistryEntry::propertyKeys() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> keys;
    for (const auto& entry : m_properties)
        keys.push_back(entry.first);
    return keys;
}

// Replacing in place keeps the key's position; a key that was removed and set again goes to the
// end.
void RegistryEntry::setProperty(std::string key, RegistryValue value)
{
    std::lock_guard lock(m_mutex);
    for (auto& [k, v] : m_properties) {
        if (k == key) {
            v = std::move(value);
            return;
        }
    }
    m_properties.emplace_back(std::move(key), std::move(value));
}

void RegistryEntry::removeProperty(std::string_view key)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_properties, [&](const auto& entry) { return entry.first == key; });
}

// `*out` is written only on success, so the caller's dictionary is unchanged after an error. The
// readable flag governs this bulk copy, while `property` answers regardless of it.
int32_t RegistryEntry::copyProperties(core::Dictionary* out) const
{
    if (!out)
        return kReturnBadArgument;
    std::lock_guard lock(m_mutex);
    if (!m_readable)
        return kReturnNotReadable;
    core::MutableDictionary properties;
    for (const auto& [key, value] : m_properties)
        properties.set(key, value.toValue());
    *out = properties.build();
    return kReturnSuccess;
}

void RegistryEntry::setPropertiesReadable(bool readable)
{
    std::lock_guard lock(m_mutex);
    m_readable = readable;
}

// Callers walk their own copy of the list, without the lock, so they may add or remove children on
// the way.
std::vector<std::shared_ptr<RegistryEntry>> RegistryEntry::children() const
{
    std::lock_guard lock(m_mutex);
    return m_children;
}

void RegistryEntry::addChild(const std::shared_ptr<RegistryEntry>& child)
{
    std::lock_guard lock(m_mutex);
    m_children.push_back(child);
}

// Matches by address, not by name or id. A child added twice is listed twice, and this removes
// both.
void RegistryEntry::removeChild(const RegistryEntry* child)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_children, [&](const auto& c) { return c.get() == child; });
}

}
