/*
 * Keeps the battery and accessory steps that still describe the watch, in one list ordered by when
 * each was last updated. remember first takes out what the new step supersedes, then appends it
 * and trims the front; steps reads back one action's share. A mutex guards the list in each of
 * these calls.
 */
#include <System/LastingSteps.h>

#include <algorithm>
#include <string_view>

namespace sys {

namespace {
std::string_view text(const core::Dictionary& fields, const char* key)
{
    // A missing or non-string field reads as empty, so two steps without an accessory name count
    // as the same accessory.
    auto v = fields.find(key);
    return v && v->isString() ? std::string_view(*v->ifString()) : std::string_view();
}

bool isConnection(std::string_view event)
{
    return event == "connect" || event == "disconnect";
}

// Whether `later` makes `earlier` (both accessory steps) no longer count.
bool replacesAccessoryStep(const core::Dictionary& earlier, const core::Dictionary& later)
{
    if (text(earlier, "accessory") != text(later, "accessory"))
        return false;
    // Connect and disconnect form one kind and all other events the second, so a charge report
    // never wipes out a connection.
    return isConnection(text(earlier, "event")) == isConnection(text(later, "event"));
}
}

bool LastingSteps::isLasting(const std::string& action)
{
    return action == "battery" || action == "accessory";
}

void LastingSteps::remember(const std::string& action, const core::Dictionary& fields)
{
    if (!isLasting(action))
        return;
    std::lock_guard lock(m_mutex);
    core::Dictionary kept = fields;
    if (action == "battery") {
        // One battery step stands for all: the later fields over the earlier ones.
        auto it = std::find_if(m_steps.begin(), m_steps.end(), [](const auto& s) { return s.first == "battery"; });
        if (it != m_steps.end()) {
            // Earlier entries come first so that the later ones win: level 40, then charger true,
            // then level 55 leaves level 55 with charger true.
            std::vector<core::Dictionary::Entry> merged = it->second.entries();
            for (const auto& entry : fields)
                merged.push_back(entry);
            kept = core::Dictionary(std::move(merged));
            m_steps.erase(it);
        }
    } else {
        std::erase_if(m_steps, [&](const auto& s) { return s.first == action && replacesAccessoryStep(s.second, fields); });
    }
    m_steps.emplace_back(action, std::move(kept));
    // The limit counts both actions together; with 1025 steps the first one is dropped.
    if (m_steps.size() > kMaxSteps)
        m_steps.erase(m_steps.begin(), m_steps.begin() + static_cast<std::ptrdiff_t>(m_steps.size() - kMaxSteps));
}

core::Array LastingSteps::steps(const std::string& action) const
{
    std::lock_guard lock(m_mutex);
    std::vector<core::Value> out;
    for (const auto& [a, fields] : m_steps)
        if (a == action)
            out.emplace_back(fields);
    return core::Array(std::move(out));
}

void LastingSteps::clear()
{
    std::lock_guard lock(m_mutex);
    m_steps.clear();
}

}
