/*
 * Matches asset answers to their requests by number: getAsset files a completion under a fresh id
 * and assetArrived takes it out again. Removing the entry under the mutex makes each completion
 * run once, whichever of the answer, a failed send or hostGone comes first. Brightness is sent
 * without expecting a reply.
 */
#include <Vexkit/VKRemoteResponder.h>

#include <Core/DispatchQueue.h>

namespace {
void deliver(VKResponder::AssetCompletion completion, std::optional<core::Data> data)
{
    if (!completion)
        return;
    core::DispatchQueue::global()->async([completion = std::move(completion), data = std::move(data)] { completion(data); });
}
}

void VKRemoteResponder::getAsset(const std::string& name, AssetCompletion completion)
{
    int64_t id;
    {
        std::lock_guard lock(m_mutex);
        if (m_hostGone) {
            deliver(std::move(completion), std::nullopt);
            return;
        }
        id = m_nextID++;
        // Filed before the send, because the answer can reach the reader thread before send
        // returns.
        m_pending[id] = std::move(completion);
    }
    if (!m_channel->send("getAsset", core::Dictionary{{"id", id}, {"name", name}}))
        assetArrived(id, std::nullopt);
}

void VKRemoteResponder::setScreenToBrightness(double brightness, bool animate)
{
    m_channel->send("setBrightness", core::Dictionary{{"brightness", brightness}, {"animate", animate}});
}

void VKRemoteResponder::assetArrived(int64_t id, std::optional<core::Data> data)
{
    AssetCompletion completion;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_pending.find(id);
        if (it == m_pending.end())
            return;   // unknown or answered already
        completion = std::move(it->second);
        m_pending.erase(it);
    }
    deliver(std::move(completion), std::move(data));
}

void VKRemoteResponder::hostGone()
{
    std::map<int64_t, AssetCompletion> pending;
    {
        std::lock_guard lock(m_mutex);
        // Set in the same locked step as the swap, so a later getAsset is answered at once instead
        // of left pending.
        m_hostGone = true;
        pending.swap(m_pending);
    }
    for (auto& [id, completion] : pending)
        deliver(std::move(completion), std::nullopt);
}
