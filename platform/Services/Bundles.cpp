/*
 * Holds the bundle information the watch describes, as dictionaries of texts keyed by "main" or a
 * normalized watch path. fromProfile() fills the map through setInfo(), and info() hands out
 * copies under the same lock.
 */
#include <Core/WatchPath.h>
#include <Hardware/ProfileNode.h>
#include <Hardware/SharedInstance.h>
#include <Services/Bundles.h>

namespace services {

namespace {
hw::SharedInstance<Bundles>& instance()
{
    static hw::SharedInstance<Bundles> shared;
    return shared;
}
}

std::shared_ptr<Bundles> Bundles::shared()
{
    return instance().get();
}

void Bundles::setShared(std::shared_ptr<Bundles> bundles)
{
    instance().set(std::move(bundles));
}

std::shared_ptr<Bundles> Bundles::create()
{
    return std::make_shared<Bundles>();
}

std::shared_ptr<Bundles> Bundles::fromProfile(const core::DeviceProfile& profile, core::ErrorPtr* error)
{
    auto bundles = create();
    core::ErrorPtr failure = hw::readProfileSection(profile, "bundles", [&](const hw::ProfileNode& section) {
        section.forEachMember([&](const std::string& key, const hw::ProfileNode& node) {
            std::string where = key;
            if (key != kMain) {
                // Stored in normalized form because Bundle::atPath() normalizes its path before
                // asking info(). Two spellings of one path share an entry, and the one visited
                // later replaces the other.
                auto normal = core::WatchPath::normalize(key);
                if (!normal)
                    node.fail("expected \"main\" or an absolute watch path");
                where = *normal;
            }
            core::MutableDictionary info;
            // Each value is read as text, so one of another type fails the whole section.
            node.forEachMember([&](const std::string& k, const hw::ProfileNode& v) { info.set(k, v.string()); });
            bundles->setInfo(where, info.build());
        });
    });
    if (failure) {
        // Entries set before the failure are dropped with the old object, so a bad section yields
        // an empty map plus its error.
        bundles = create();
        bundles->m_loadError = failure;
        if (error)
            *error = failure;
    }
    return bundles;
}

std::optional<core::Dictionary> Bundles::info(const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_info.find(key);
    if (it == m_info.end())
        return std::nullopt;
    return it->second;
}

void Bundles::setInfo(const std::string& key, core::Dictionary info)
{
    std::lock_guard lock(m_mutex);
    m_info[key] = std::move(info);
}

}
