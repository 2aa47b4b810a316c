// platform/Hardware/RegistryIterator.h
#pragma once
#include <Hardware/RegistryEntry.h>
#include <memory>
#include <vector>

namespace hw {

class DeviceRegistry;

// A walk over the entries of one plane. It becomes invalid when the registry changes under it (an entry
// added or removed, or the test hook); then `next` gives nothing until `reset` starts the walk again.
class RegistryIterator {
public:
    // The next entry, or empty at the end of the walk or when the iterator is invalid.
    std::shared_ptr<RegistryEntry> next();
    bool isValid() const;
    // Starts again from the first entry, over the registry as it is now; the iterator is valid again.
    void reset();

    RegistryIterator(std::shared_ptr<const DeviceRegistry> registry, std::shared_ptr<RegistryEntry> start,
                     bool recursive, bool includeStart);

private:
    void snapshot();
    std::shared_ptr<const DeviceRegistry> m_registry;
    std::shared_ptr<RegistryEntry> m_start;
    bool m_recursive;
    bool m_includeStart;
    uint64_t m_generation = 0;
    std::vector<std::shared_ptr<RegistryEntry>> m_entries;
    size_t m_position = 0;
};

}
