/*
 * Takes an alert from its options to a single answer. The text and button options are checked and
 * copied by readOptions; after that, answer stores the first response under the condition's mutex,
 * wakes the waiting threads, tells the center and calls the handler. waitForResponse and
 * onResponse both turn a passed deadline into a Cancel through that same method, so a late answer
 * and a time-out cannot both win.
 */
#include <Services/UserNotificationAlert.h>
#include <Services/UserNotificationAlertCenter.h>

#include <Core/DispatchQueue.h>
#include <Core/Format.h>
#include <algorithm>

namespace services {

const char* userNotificationResponseName(UserNotificationResponse response)
{
    switch (response) {
    case UserNotificationResponse::Default: return "default";
    case UserNotificationResponse::Alternate: return "alternate";
    case UserNotificationResponse::Other: return "other";
    case UserNotificationResponse::Cancel: return "cancel";
    }
    // Reached only by a number cast to the enum that matches none of its values.
    return "unknown";
}

std::shared_ptr<UserNotificationAlert> UserNotificationAlert::create(const core::Dictionary& options, double timeout,
                                                                     uint32_t flags, core::ErrorPtr* error)
{
    return UserNotificationAlertCenter::shared()->createAlert(options, timeout, flags, error);
}

// A negative or NaN time-out fails the comparison and becomes 0, which means none.
UserNotificationAlert::UserNotificationAlert(uint64_t identifier, double timeout, uint32_t flags)
    : m_identifier(identifier), m_timeout(timeout > 0 ? timeout : 0), m_flags(flags)
{
}

// Returns null on success. On an error, fields read before the bad option are already filled, so
// the alert is not fit for use.
core::ErrorPtr UserNotificationAlert::readOptions(UserNotificationAlert& alert, const core::Dictionary& options)
{
    auto bad = [](std::string what) {
        return core::Error::create(kErrorDomain, BadOptions, "user notification options: " + what);
    };
    // Text options: absent is fine, anything but a string is refused (the options come from other processes).
    auto text = [&](const char* key, std::optional<std::string>& out) -> core::ErrorPtr {
        const core::Value* v = options.find(key);
        if (!v)
            return nullptr;
        const std::string* s = v->ifString();
        if (!s)
            return bad(std::string("\"") + key + "\" is not a string");
        out = *s;
        return nullptr;
    };
    // These two go through locals because their members are plain strings: an absent header must
    // be told from an empty one, which is accepted, and an absent button title must leave the
    // default in place.
    std::optional<std::string> header, defaultButton;
    for (auto [key, slot] : {std::pair{kHeaderKey, &header}, std::pair{kMessageKey, &alert.m_message},
                             std::pair{kDefaultButtonKey, &defaultButton},
                             std::pair{kAlternateButtonKey, &alert.m_alternateButton},
                             std::pair{kOtherButtonKey, &alert.m_otherButton},
                             std::pair{kServiceNameKey, &alert.m_serviceName}}) {
        if (auto e = text(key, *slot))
            return e;
    }
    if (!header)
        return bad("no header");
    alert.m_header = *header;
    if (defaultButton)
        alert.m_defaultButton = *defaultButton;
    if (const core::Value* v = options.find(kTopMostKey)) {
        const bool* b = v->ifBoolean();
        if (!b)
            return bad("\"topMost\" is not a boolean");
        alert.m_topMost = *b;
    }
    return nullptr;
}

UserNotificationResponse UserNotificationAlert::waitForResponse()
{
    std::unique_lock lock(m_condition->mutex());
    bool answered = m_condition->waitUntil(lock, m_deadline, [&] { return m_response.has_value(); });
    if (answered)
        return *m_response;
    // answer takes the same mutex, so it has to be free here. Another thread may answer in the
    // gap; the Cancel is then refused and that thread's response is returned. Either way
    // m_response is set when it is read below.
    lock.unlock();
    answer(UserNotificationResponse::Cancel);   // timed out
    std::lock_guard relock(m_condition->mutex());
    return *m_response;
}

void UserNotificationAlert::onResponse(std::function<void(UserNotificationResponse)> handler)
{
    std::optional<UserNotificationResponse> answered;
    std::optional<double> deadline;
    {
        // The check and the storing of the handler share one lock, so an answer cannot fall
        // between them and leave the handler uncalled.
        std::lock_guard lock(m_condition->mutex());
        if (m_response)
            answered = m_response;
        else {
            m_handler = std::move(handler);
            deadline = m_deadline;
        }
    }
    // On this path the handler was not moved away, and it runs without the lock, so it may ask the
    // alert for its response.
    if (answered) {
        if (handler)
            handler(*answered);
        return;
    }
    if (deadline) {
        // The weak pointer keeps a pending timer from holding the alert until the deadline. A
        // deadline already passed gives a delay of 0, and a timer that comes after an answer has
        // its Cancel refused.
        std::weak_ptr<UserNotificationAlert> weak = std::static_pointer_cast<UserNotificationAlert>(shared_from_this());
        core::DispatchQueue::global()->after(std::max(0.0, core::Deadline::atMonotonic(*deadline).remaining()), [weak] {
            if (auto alert = weak.lock())
                alert->answer(UserNotificationResponse::Cancel);   // timed out
        });
    }
}

std::optional<UserNotificationResponse> UserNotificationAlert::response() const
{
    std::lock_guard lock(m_condition->mutex());
    return m_response;
}

bool UserNotificationAlert::answer(UserNotificationResponse response)
{
    // Default and Cancel pass with any options, so a time-out is never turned away here.
    if ((response == UserNotificationResponse::Alternate && !m_alternateButton) ||
        (response == UserNotificationResponse::Other && !m_otherButton))
        return false;
    std::function<void(UserNotificationResponse)> handler;
    {
        std::lock_guard lock(m_condition->mutex());
        if (m_response)
            return false;
        m_response = response;
        // Moved out so that it runs at most once, and called after the lock is released, because a
        // handler that calls response() would otherwise block on the mutex. The reset is needed
        // since a moved-from std::function may still hold something.
        handler = std::move(m_handler);
        m_handler = nullptr;
        m_condition->notifyAll();
    }
    // Kept alive through the calls below: the center lets go of the alert once it hears of the answer.
    auto self = std::static_pointer_cast<UserNotificationAlert>(shared_from_this());
    // The center hears first, so the handler runs with this alert already reported as answered.
    if (auto center = m_center.lock())
        center->alertWasAnswered(self);
    if (handler)
        handler(response);
    return true;
}

std::string UserNotificationAlert::description() const
{
    auto r = response();
    return core::format("<UserNotificationAlert %llu \"%@\" %@>", static_cast<unsigned long long>(m_identifier),
                        m_header, r ? userNotificationResponseName(*r) : "waiting");
}

}
