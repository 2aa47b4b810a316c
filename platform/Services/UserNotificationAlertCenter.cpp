/*
 * Tracks the alerts that wait for an answer and matches them with queued or direct answers.
 * createAlert reads the options, checks suppression, lists the alert, wakes waiters, tells the
 * presenter and then gives a queued answer; the end of an alert comes back through
 * alertWasAnswered, which takes it off the list. The mutex of m_condition guards the list, the
 * queue, the suppressions, the presenter and both counters. It is released before a presenter hook
 * or an alert's answer runs, because these can come back into the center and lock it again.
 */
#include <Services/UserNotificationAlertCenter.h>

#include <algorithm>

namespace services {

namespace {
std::mutex s_sharedMutex;
std::shared_ptr<UserNotificationAlertCenter> s_shared;
}

std::shared_ptr<UserNotificationAlertCenter> UserNotificationAlertCenter::shared()
{
    std::lock_guard lock(s_sharedMutex);
    // Made under the lock, so two first callers get the same center. After setShared with an empty
    // pointer the next call makes a new one.
    if (!s_shared)
        s_shared = create();
    return s_shared;
}

void UserNotificationAlertCenter::setShared(std::shared_ptr<UserNotificationAlertCenter> center)
{
    std::lock_guard lock(s_sharedMutex);
    s_shared = std::move(center);
}

std::shared_ptr<UserNotificationAlertCenter> UserNotificationAlertCenter::create()
{
    // Shared ownership is required: weak_from_this in createAlert gives an empty pointer for a
    // center that no shared_ptr owns.
    return std::make_shared<UserNotificationAlertCenter>();
}

UserNotificationAlertCenter::AlertPtr UserNotificationAlertCenter::createAlert(const core::Dictionary& options,
                                                                               double timeout, uint32_t flags,
                                                                               core::ErrorPtr* error)
{
    uint64_t id;
    {
        std::lock_guard lock(m_condition->mutex());
        // The number is used up even when the alert is refused below, so numbers can have gaps.
        id = m_nextAlert++;
    }
    auto alert = std::make_shared<UserNotificationAlert>(id, timeout, flags);
    if (auto e = UserNotificationAlert::readOptions(*alert, options)) {
        if (error)
            *error = e;
        return nullptr;
    }
    if (!allowsService(alert->serviceName())) {
        if (error)
            *error = core::Error::create(UserNotificationAlert::kErrorDomain, UserNotificationAlert::Suppressed,
                                         "alerts of \"" + alert->serviceName().value_or("") + "\" are suppressed");
        return nullptr;
    }
    if (alert->timeout() > 0)
        alert->m_deadline = core::Deadline::after(alert->timeout()).monotonic();
    // Weak, because m_visible already holds the alert strongly and two strong links would keep
    // both alive. Set before the alert is listed, since another thread can answer it from then on.
    alert->m_center = weak_from_this();

    std::optional<UserNotificationResponse> queued;
    Presenter presenter;
    {
        std::lock_guard lock(m_condition->mutex());
        m_visible.push_back(alert);
        // A queued answer that the alert cannot take (a button it lacks) stays for the next one.
        if (!m_answers.empty()) {
            // Only the front answer is tried, which keeps the queue in order: with Alternate,
            // Default queued, an alert without an alternate button takes neither.
            auto r = m_answers.front();
            bool fits = !(r == UserNotificationResponse::Alternate && !alert->alternateButtonTitle()) &&
                        !(r == UserNotificationResponse::Other && !alert->otherButtonTitle());
            if (fits) {
                queued = r;
                m_answers.pop_front();
            }
        }
        presenter = m_presenter;
        m_condition->notifyAll();
    }
    if (presenter.shown)
        presenter.shown(alert);
    // Comes after the shown hook, so the presenter hears of an alert before a queued answer ends
    // it. The caller then gets an alert that is already answered.
    if (queued)
        alert->answer(*queued);
    return alert;
}

std::vector<UserNotificationAlertCenter::AlertPtr> UserNotificationAlertCenter::visibleAlerts() const
{
    std::vector<AlertPtr> out;
    {
        std::lock_guard lock(m_condition->mutex());
        out.assign(m_visible.rbegin(), m_visible.rend());
    }
    // Stable, to keep newer before older within each group: alerts 1, 2 (top-most), 3 are copied
    // as 3, 2, 1 and become 2, 3, 1.
    std::stable_partition(out.begin(), out.end(), [](const AlertPtr& a) { return a->isTopMost(); });
    return out;
}

UserNotificationAlertCenter::AlertPtr UserNotificationAlertCenter::frontAlert() const
{
    auto all = visibleAlerts();
    return all.empty() ? nullptr : all.front();
}

UserNotificationAlertCenter::AlertPtr UserNotificationAlertCenter::waitForAlert(std::optional<core::Deadline> deadline)
{
    {
        std::unique_lock lock(m_condition->mutex());
        std::optional<double> at;
        if (deadline)
            at = deadline->monotonic();
        if (!m_condition->waitUntil(lock, at, [&] { return !m_visible.empty(); }))
            return nullptr;
    }
    // Outside the block above, as frontAlert locks the same mutex. An alert answered in between is
    // gone, so callers check for null even without a deadline.
    return frontAlert();
}

bool UserNotificationAlertCenter::answerFrontAlert(UserNotificationResponse response)
{
    auto front = frontAlert();
    return front && front->answer(response);
}

// An answer that the front alert refuses is queued too; the alerts behind it are not tried.
void UserNotificationAlertCenter::enqueueAnswer(UserNotificationResponse response)
{
    // An alert already waiting takes the answer at once; otherwise it waits for the next one.
    if (answerFrontAlert(response))
        return;
    std::lock_guard lock(m_condition->mutex());
    m_answers.push_back(response);
}

size_t UserNotificationAlertCenter::queuedAnswerCount() const
{
    std::lock_guard lock(m_condition->mutex());
    return m_answers.size();
}

uint64_t UserNotificationAlertCenter::beginSuppression(std::vector<std::string> allowedServices)
{
    std::lock_guard lock(m_condition->mutex());
    uint64_t token = m_nextToken++;
    // Equal lists still get separate entries, so nested suppressions end independently.
    m_suppressions.emplace_back(token, std::move(allowedServices));
    return token;
}

void UserNotificationAlertCenter::endSuppression(uint64_t token)
{
    std::lock_guard lock(m_condition->mutex());
    std::erase_if(m_suppressions, [&](const auto& s) { return s.first == token; });
}

bool UserNotificationAlertCenter::isSuppressed() const
{
    std::lock_guard lock(m_condition->mutex());
    return !m_suppressions.empty();
}

// With no suppression held, even an alert without a service name passes. Lists {a, b} and {b, c}
// together allow only b, and an empty list allows nothing.
bool UserNotificationAlertCenter::allowsService(const std::optional<std::string>& serviceName) const
{
    std::lock_guard lock(m_condition->mutex());
    // Every suppression in force must allow the service.
    return std::all_of(m_suppressions.begin(), m_suppressions.end(), [&](const auto& s) {
        return serviceName && std::find(s.second.begin(), s.second.end(), *serviceName) != s.second.end();
    });
}

void UserNotificationAlertCenter::setPresenter(Presenter presenter)
{
    std::lock_guard lock(m_condition->mutex());
    // Alerts already visible are not announced to the new presenter, but it hears when they end.
    m_presenter = std::move(presenter);
}

void UserNotificationAlertCenter::alertWasAnswered(const AlertPtr& alert)
{
    Presenter presenter;
    {
        std::lock_guard lock(m_condition->mutex());
        auto before = m_visible.size();
        std::erase(m_visible, alert);
        // An alert no longer listed was reported before, so ended runs at most once for each
        // alert.
        if (before == m_visible.size())
            return;
        presenter = m_presenter;
    }
    if (presenter.ended)
        presenter.ended(alert);
}

}
