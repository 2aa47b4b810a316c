/*
 * Walks a snapshot: the entries below a start entry are gathered into a vector up front, each
 * parent before its children, and handed out by position. The registry's generation, noted along
 * with the snapshot, is compared on each step, and a difference ends the walk until a new snapshot
 * is taken.
 */
#include <Hardware/DeviceRegistry.h>
#include <Hardware/RegistryIterator.h>

namespace hw {

namespace {

void collect(const std::shared_ptr<RegistryEntry>& entry, bool recursive,
             std::vector<std::shared_ptr<RegistryEntry>>& out, int depth)
{
    if (depth > 256)   // trees from profiles are bounded; this guards a cycle built by hand
        return;
    for (const auto& child : entry->children()) {
        out.push_back(child);
        if (recursive)
            collect(child, true, out, depth + 1);
    }
}

}

RegistryIterator::RegistryIterator(std::shared_ptr<const DeviceRegistry> registry,
                                   std::shared_ptr<RegistryEntry> start, bool recursive, bool includeStart)
    : m_registry(std::move(registry)), m_start(std::move(start)), m_recursive(recursive), m_includeStart(includeStart)
{
    snapshot();
}

void RegistryIterator::snapshot()
{
    std::lock_guard lock(m_registry->m_mutex);
    m_generation = m_registry->generation();
    m_entries.clear();
    m_position = 0;
    // Without a start entry the list stays empty, yet the generation is already noted, so the
    // iterator counts as valid and simply has nothing to give.
    if (!m_start)
        return;
    if (m_includeStart)
        m_entries.push_back(m_start);
    collect(m_start, m_recursive, m_entries, 0);
}

bool RegistryIterator::isValid() const
{
    return m_generation == m_registry->generation();
}

std::shared_ptr<RegistryEntry> RegistryIterator::next()
{
    if (!isValid() || m_position >= m_entries.size())
        return {};
    // Validity is tested again after noteStep: a generation that moved during that call gives
    // nothing and leaves m_position where it was.
    m_registry->noteStep();
    if (!isValid())
        return {};
    return m_entries[m_position++];
}

void RegistryIterator::reset()
{
    snapshot();
}

}
