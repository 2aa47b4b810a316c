#include <System/WearerDispatch.h>

#include <Core/Log.h>
#include <Core/VirtualClock.h>
#include <System/SharedSlot.h>
#include <System/SystemChannel.h>
#include <System/SystemProtocol.h>

namespace sys {

namespace {
SharedSlot<WearerDispatch>& slot()
{
    static SharedSlot<WearerDispatch>& shared = *new SharedSlot<WearerDispatch>([] { return WearerDispatch::create(SystemChannel::shared()); });
    return shared;
}

const core::Log& wearerLog()
{
    static const core::Log log(core::Log::kDefaultCategory, "com.tamber.wearer");
    return log;
}
}

std::shared_ptr<WearerDispatch> WearerDispatch::shared()
{
    return slot().get();
}

void WearerDispatch::setShared(std::shared_ptr<WearerDispatch> dispatch)
{
    slot().set(std::move(dispatch));
}

std::shared_ptr<WearerDispatch> WearerDispatch::create(std::shared_ptr<SystemChannel> channel)
{
    auto dispatch = std::make_shared<WearerDispatch>(channel);
    std::weak_ptr<WearerDispatch> weak = dispatch;
    channel->setPushHandler(op::kWearerStep, [weak](const core::Array& a, const SystemChannel::Answer&) {
        auto self = weak.lock();
        if (self && a.size() >= 2 && a[0].isString() && a[1].isDictionary())
            self->dispatch({*a[0].ifString(), *a[1].ifDictionary()});
    }, /*quick*/ true);
    return dispatch;
}

WearerDispatch::WearerDispatch(std::shared_ptr<SystemChannel> channel) : m_channel(std::move(channel)) {}

uint64_t WearerDispatch::addHandler(std::string action, std::shared_ptr<core::DispatchQueue> queue, Handler handler)
{
    std::lock_guard lock(m_mutex);
    uint64_t token = m_next++;
    if (queue && handler)
        m_entries.push_back({token, std::move(action), std::move(queue), std::move(handler)});
    return token;
}

void WearerDispatch::removeHandler(uint64_t token)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_entries, [&](const Entry& e) { return e.token == token; });
}

bool WearerDispatch::hasHandler(const std::string& action) const
{
    std::lock_guard lock(m_mutex);
    for (const auto& e : m_entries)
        if (e.action == action)
            return true;
    return false;
}

size_t WearerDispatch::dispatch(const WearerStep& step)
{
    std::vector<Entry> targets;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& e : m_entries)
            if (e.action == step.action)
                targets.push_back(e);
    }
    if (targets.empty()) {
        wearerLog().debug("No substitute in this process plays the wearer's \"%@\"", step.action);
        return 0;
    }
    for (auto& e : targets) {
        auto block = [handler = e.handler, step] { handler(step); };
        // Under a virtual clock (unit tests) the handler has run when the step is handed over, so that what it
        // times (a turn, a path of touches) starts at the step's virtual time.
        if (!core::VirtualClock::installed())
            e.queue->async(block);
        else if (e.queue->isCurrent())
            block();
        else
            e.queue->sync(block);
    }
    return targets.size();
}

size_t WearerDispatch::deliver(const WearerStep& step)
{
    auto reply = m_channel->requestAndWait(op::kWearerDeliver, {step.action, step.fields});
    if (!reply || reply->empty() || !(*reply)[0].isInteger())
        return 0;
    return static_cast<size_t>((*reply)[0].integerValue());
}

}
