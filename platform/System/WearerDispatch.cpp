/*
 * Passes the wearer's steps to the handlers registered for their action. Steps pushed by the hub
 * enter through `dispatch` and normally run on each handler's queue; `deliver` goes the other way
 * and sends a step to the hub. A handler for a lasting action first catches up on earlier steps,
 * and new ones wait in its entry until that is done, so it gets them in order. One mutex guards
 * the entries and is released before a handler is called.
 */
#include <System/WearerDispatch.h>

#include <Core/Log.h>
#include <Core/VirtualClock.h>
#include <System/LastingSteps.h>
#include <System/SharedSlot.h>
#include <System/SystemChannel.h>
#include <System/SystemProtocol.h>
#include <algorithm>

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
    // Weak, because the dispatcher owns the channel and a strong capture in the channel's handler
    // would keep both alive for good.
    channel->setPushHandler(op::kWearerStep, [weak](const core::Array& a, const SystemChannel::Answer&) {
        auto self = weak.lock();
        if (self && a.size() >= 2 && a[0].isString() && a[1].isDictionary())
            self->dispatch({*a[0].ifString(), *a[1].ifDictionary()});
    }, /*quick*/ true);
    return dispatch;
}

WearerDispatch::WearerDispatch(std::shared_ptr<SystemChannel> channel) : m_channel(std::move(channel)) {}

// For a lasting action this blocks until the handler has run for the earlier steps, on the calling
// thread and not on `queue`. The caller must not hold a lock the handler takes. On the delivery
// thread it returns at once and the steps are queued later.
uint64_t WearerDispatch::addHandler(std::string action, std::shared_ptr<core::DispatchQueue> queue, Handler handler)
{
    uint64_t token;
    bool lasting = false;
    {
        std::lock_guard lock(m_mutex);
        token = m_next++;
        // The token is used up but has no entry, so removing it later does nothing.
        if (!queue || !handler)
            return token;
        lasting = LastingSteps::isLasting(action);
        // Entered before the hub is asked, already marked as catching up, so a step that arrives
        // during the request is held and not lost.
        m_entries.push_back({token, action, std::move(queue), std::move(handler), lasting, {}});
    }
    if (!lasting)
        return token;
    if (m_channel->isDeliveryThread())
        catchUpLater(token, action);   // waiting here would hold up the delivery of the answer
    else
        catchUp(token, action, m_channel->requestAndWait(op::kWearerLasting, {action}), true);
    return token;
}

void WearerDispatch::catchUpLater(uint64_t token, const std::string& action)
{
    std::weak_ptr<WearerDispatch> weak = weak_from_this();
    // Quick: catching up later only queues the steps for the handler.
    m_channel->request(op::kWearerLasting, {action}, [weak, token, action](std::optional<core::Array> answer) {
        if (auto self = weak.lock())
            self->catchUp(token, action, answer, false);
    }, SystemChannel::Answering::Quick);
}

void WearerDispatch::catchUp(uint64_t token, const std::string& action, const std::optional<core::Array>& earlier,
                             bool here)
{
    // A failed or malformed answer gives no steps but does not end the catch-up: returning here
    // would leave the entry holding new steps for ever.
    std::vector<WearerStep> steps;
    if (earlier && !earlier->empty() && (*earlier)[0].isArray())
        for (const auto& fields : *(*earlier)[0].ifArray())
            if (fields.isDictionary())
                steps.push_back({action, *fields.ifDictionary()});
    // Call with the mutex held. The entry is looked up again after each unlocked stretch, since it
    // may have been removed or moved meanwhile.
    auto find = [&] {
        return std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.token == token; });
    };
    if (here) {
        Handler handler;
        {
            std::lock_guard lock(m_mutex);
            auto it = find();
            if (it == m_entries.end())
                return;
            // Copied so that it can run unlocked; a handler may then add or remove handlers
            // without deadlock.
            handler = it->handler;
        }
        // New steps wait in `held` meanwhile.
        for (const auto& step : steps)
            handler(step);
        // Already played, so only the held steps are left to queue.
        steps.clear();
    }
    std::lock_guard lock(m_mutex);
    auto it = find();
    if (it == m_entries.end())
        return;
    // Queued under the lock, so that a step dispatched meanwhile cannot overtake them.
    for (auto& step : it->held)
        steps.push_back(std::move(step));
    // With A and B earlier and C held, the queue receives A, B, C; a later D goes straight to the
    // queue once the flag is cleared.
    for (auto& step : steps)
        it->queue->async([handler = it->handler, step = std::move(step)] { handler(step); });
    it->held.clear();
    it->catchingUp = false;
}

// Steps already queued still run, because their blocks carry their own copy of the handler.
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
    size_t held = 0;
    {
        std::lock_guard lock(m_mutex);
        for (auto& e : m_entries)
            if (e.action == step.action) {
                if (e.catchingUp) {
                    e.held.push_back(step);
                    ++held;
                } else {
                    // Copies what the call needs, so handlers run after the lock is released.
                    targets.push_back({e.token, e.action, e.queue, e.handler, false, {}});
                }
            }
    }
    if (targets.empty() && held == 0) {
        wearerLog().debug("No substitute in this process plays the wearer's \"%@\"", step.action);
        return 0;
    }
    for (auto& e : targets) {
        // The block owns copies of handler and step, as it may run after this call returns. If the
        // target queue is already current it is called directly, since a synchronous hand-over
        // would wait for itself.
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
    // Held steps count as taken although their handler has not run yet.
    return targets.size() + held;
}

size_t WearerDispatch::deliver(const WearerStep& step)
{
    auto reply = m_channel->requestAndWait(op::kWearerDeliver, {step.action, step.fields});
    // A failed request gives 0, the same as a step that reached nobody.
    if (!reply || reply->empty() || !(*reply)[0].isInteger())
        return 0;
    return static_cast<size_t>((*reply)[0].integerValue());
}

}
