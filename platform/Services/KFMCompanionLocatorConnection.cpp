/*
 * Simulates the companion phone's answer to a locate request. Both public play calls go through
 * play(), which records the request and schedules the completion with the configured delay and
 * code. The mutex guards that configuration and the record, and is released before anything is
 * scheduled.
 */
#include <Core/DispatchQueue.h>
#include <Hardware/ProfileNode.h>
#include <Hardware/SharedInstance.h>
#include <Services/KFMCompanionLocatorConnection.h>

namespace {
hw::SharedInstance<KFMCompanionLocatorConnection>& instance()
{
    static hw::SharedInstance<KFMCompanionLocatorConnection> shared;
    return shared;
}
}

std::shared_ptr<KFMCompanionLocatorConnection> KFMCompanionLocatorConnection::sharedDeviceConnection()
{
    return instance().get();
}

// Empties the shared holder, so a connection with its recorded requests is not carried from one
// test to the next.
void KFMCompanionLocatorConnection::resetSharedForTesting()
{
    instance().set({});
}

std::shared_ptr<KFMCompanionLocatorConnection> KFMCompanionLocatorConnection::fromProfile(
    const core::DeviceProfile& profile, core::ErrorPtr* error)
{
    auto connection = std::make_shared<KFMCompanionLocatorConnection>();
    auto failure = hw::readProfileSection(profile, "companion", [&](const hw::ProfileNode& section) {
        section.allowOnly({"pingReplyDelay", "pingReplyCode"});
        // Three cases: a missing key keeps 1 second, null means the phone never answers, and a
        // number is the delay.
        std::optional<double> delay = 1.0;
        if (auto node = section.optionalMember("pingReplyDelay")) {
            if (node->value().isNull()) {
                delay.reset();
            } else {
                delay = node->number();
                // Written as a negated comparison so that a NaN is refused too.
                if (!(*delay >= 0) || *delay > 3600)
                    node->fail("expected a delay of 0 to 3600 seconds or null");
            }
        }
        int64_t code = section.has("pingReplyCode") ? section.member("pingReplyCode").integer(INT32_MIN, INT32_MAX) : 0;
        connection->setReply(delay, code);
    });
    if (failure) {
        if (error)
            *error = failure;
        // A malformed section still yields a usable connection, with the default reply of code 0
        // after 1 second; the caller learns of the problem only through the error pointer.
        return std::make_shared<KFMCompanionLocatorConnection>();
    }
    return connection;
}

void KFMCompanionLocatorConnection::setReply(std::optional<double> delay, int64_t code)
{
    std::lock_guard lock(m_mutex);
    m_delay = delay;
    m_code = code;
}

std::optional<double> KFMCompanionLocatorConnection::replyDelay() const
{
    std::lock_guard lock(m_mutex);
    return m_delay;
}

std::vector<KFMCompanionLocatorConnection::Request> KFMCompanionLocatorConnection::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void KFMCompanionLocatorConnection::play(Request request, Completion completion)
{
    std::optional<double> delay;
    int64_t code = 0;
    {
        // The request is recorded even when no reply will follow. Delay and code are copied
        // together, so a later setReply does not alter a reply already under way.
        std::lock_guard lock(m_mutex);
        m_requests.push_back(request);
        delay = m_delay;
        code = m_code;
    }
    if (!delay || !completion)
        return;
    // Captures the completion and code but not the connection, so the reply does not depend on the
    // connection still existing.
    core::DispatchQueue::global()->after(*delay, [completion = std::move(completion), code] { completion(code); });
}

void KFMCompanionLocatorConnection::playSoundOnCompanionWithCompletion(Completion completion)
{
    play(Request::Sound, std::move(completion));
}

void KFMCompanionLocatorConnection::playSoundAndLightsOnCompanionWithCompletion(Completion completion)
{
    play(Request::SoundAndLights, std::move(completion));
}
