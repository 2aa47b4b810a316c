/*
 * Stores the device's answers by question and serves them to the whole process. The free QD
 * functions go through `shared`, which also installs the battery handler, so reading any answer
 * connects the wearer's battery steps. A mutex in each object guards its map, and values leave as
 * copies.
 */
#include <Hardware/DeviceAnswers.h>
#include <Hardware/Battery.h>
#include <Hardware/ProfileNode.h>
#include <Hardware/SharedInstance.h>

namespace hw {

namespace {
SharedInstance<DeviceAnswers>& instance()
{
    static SharedInstance<DeviceAnswers> shared;
    return shared;
}
}

std::shared_ptr<DeviceAnswers> DeviceAnswers::shared()
{
    // Installing can play earlier battery steps through `Battery::set`, which comes back here, so
    // a caller must not hold a lock that `Battery::set` takes.
    auto answers = instance().get();
    // Whoever reads the answers follows the wearer's battery.
    Battery::install();
    return answers;
}

void DeviceAnswers::setShared(std::shared_ptr<DeviceAnswers> answers)
{
    instance().set(std::move(answers));
}

std::shared_ptr<DeviceAnswers> DeviceAnswers::create()
{
    return std::make_shared<DeviceAnswers>();
}

std::shared_ptr<DeviceAnswers> DeviceAnswers::fromProfile(const core::DeviceProfile& profile, core::ErrorPtr* error)
{
    auto make = [] { return create(); };
    return load(profile, "answers", error, make, [&](auto& answers, const ProfileNode& section) {
        section.forEachMember([&](const std::string& question, const ProfileNode& node) {
            // null marks a question the watch does not answer, so a profile can say so.
            if (!node.value().isNull())
                answers->setAnswer(question, node.plainValue());
        });
    });
}

std::optional<core::Value> DeviceAnswers::answer(const std::string& question) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_answers.find(question);
    if (it == m_answers.end())
        return std::nullopt;
    return it->second;
}

// Replaces an earlier answer and tells no one. Battery answers should change through
// `Battery::set`, which also recomputes the charging answer and notifies observers.
void DeviceAnswers::setAnswer(const std::string& question, core::Value value)
{
    std::lock_guard lock(m_mutex);
    m_answers[question] = std::move(value);
}

void DeviceAnswers::removeAnswer(const std::string& question)
{
    std::lock_guard lock(m_mutex);
    m_answers.erase(question);
}

std::optional<core::Value> QDCopyAnswer(const std::string& question)
{
    return DeviceAnswers::shared()->answer(question);
}

int64_t QDGetSInt64Answer(const std::string& question, int64_t defaultValue)
{
    auto answer = QDCopyAnswer(question);
    // An answer of another type, such as text, gives the default just as an unanswered question
    // does.
    if (!answer || !(answer->isInteger() || answer->isReal() || answer->isBoolean()))
        return defaultValue;
    return answer->integerValue();
}

bool QDGetBoolAnswer(const std::string& question, bool defaultValue)
{
    auto answer = QDCopyAnswer(question);
    // The default applies only without a usable answer: a stored false or 0 is not replaced by a
    // default of true.
    if (!answer || !(answer->isInteger() || answer->isReal() || answer->isBoolean()))
        return defaultValue;
    return answer->boolValue();
}

}
