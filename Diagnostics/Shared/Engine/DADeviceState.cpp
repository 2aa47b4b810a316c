/*
 * Copies, checks, archives and describes the snapshot of a diagnostics session. archive gives the
 * record to the keyed archiver, which works through encodeWithCoder, and unarchive comes back
 * through initWithCoder, so those two must agree on every key and kind. An absent optional list is
 * left out of the archive, whereas an empty one is still written, and the description keeps the
 * same distinction.
 */
#include <Diagnostics/Shared/Engine/DADeviceState.h>

#include <Core/KeyedArchive.h>
#include <Core/KeyedDecoder.h>
#include <Core/KeyedEncoder.h>
#include <Core/Format.h>

std::shared_ptr<DADeviceState> DADeviceState::create()
{
    return std::make_shared<DADeviceState>();
}

std::shared_ptr<DADeviceState> DADeviceState::copy() const
{
    // The containers are immutable and shared; the vectors are copied, so later changes to the source's
    // lists never show in the copy.
    return std::make_shared<DADeviceState>(*this);
}

// Takes a plain integer because initWithCoder stores whatever number the archive held, without a
// range check; 6 or -1 gives "unknown".
std::string DADeviceState::_stringForPhase(int64_t phase)
{
    switch (phase) {
    case DADevicePhaseNotRunning: return "Not Running";
    case DADevicePhaseInactive: return "Inactive";
    case DADevicePhaseEnrolling: return "Enrolling";
    case DADevicePhaseProfiling: return "Profiling";
    case DADevicePhaseActive: return "Active";
    case DADevicePhaseArchiving: return "Archiving";
    default: return "unknown";
    }
}

bool DADeviceState::isAcceptableSettingsValue(const core::Value& value, size_t depth)
{
    // The outermost value has depth 0, so a value at depth 32 still passes and one at depth 33 is
    // refused, which bounds the recursion. The kind is tested before the contents, and one bad
    // element refuses the whole value.
    if (depth > 32 || !acceptableSettingsKinds().contains(value.kind()))
        return false;
    if (const core::Array* a = value.ifArray()) {
        for (const auto& v : *a)
            if (!isAcceptableSettingsValue(v, depth + 1))
                return false;
    } else if (const core::Dictionary* d = value.ifDictionary()) {
        // Only the values are checked, not the keys; an empty container passes.
        for (const auto& [key, v] : *d)
            if (!isAcceptableSettingsValue(v, depth + 1))
                return false;
    }
    return true;
}

core::ValueKindSet DADeviceState::acceptableSettingsKinds()
{
    using K = core::ValueKind;
    // Both the check above and the decoder use this set, so a kind added here is accepted by both.
    return {K::Array, K::Dictionary, K::Integer, K::Real, K::Boolean, K::String, K::Null};
}

void DADeviceState::encodeWithCoder(core::KeyedEncoder& coder) const
{
    coder.encodeInteger("phase", m_phase);
    if (m_suiteName)
        coder.encodeString("suiteName", *m_suiteName);
    coder.encodeValue("progress", m_progress);
    if (m_sessionSettings)
        coder.encodeValue("sessionSettings", core::Value(*m_sessionSettings));
    if (m_history)
        coder.encodeObjects("history", *m_history);
    if (m_errors)
        coder.encodeErrors("errors", *m_errors);
    // The coder takes signed integers, so the timestamp travels as the same 64 bits:
    // 18446744073709551615 is written as -1, and the opposite cast in initWithCoder restores it.
    if (m_timestamp)
        coder.encodeInteger("timestamp", static_cast<int64_t>(*m_timestamp));
}

std::shared_ptr<DADeviceState> DADeviceState::initWithCoder(core::KeyedDecoder& coder)
{
    auto state = create();
    state->m_phase = coder.decodeInteger("phase").value_or(0);
    state->m_suiteName = coder.decodeString("suiteName");
    state->m_progress = coder.decodeNumber("progress");
    state->m_sessionSettings = coder.decodeDictionary("sessionSettings", acceptableSettingsKinds());
    // create() put an empty list here; without the reset, a missing key would read as an empty
    // history instead of an absent one. The other optional fields are overwritten directly by what
    // the decoder returns.
    state->m_history.reset();
    if (auto entries = coder.decodeArrayOfObjectsOfClass<DAHistoryEntry>("history"))
        state->m_history = History(entries->begin(), entries->end());
    state->m_errors = coder.decodeArrayOfErrors("errors");
    auto timestamp = coder.decodeInteger("timestamp");
    // Tested before the cast so that a missing timestamp stays absent and is not mistaken for 0.
    state->m_timestamp = timestamp ? std::optional<uint64_t>(static_cast<uint64_t>(*timestamp)) : std::nullopt;
    return state;
}

core::Value DADeviceState::archive() const
{
    return core::KeyedArchive::archivedValue(*this);
}

std::shared_ptr<DADeviceState> DADeviceState::unarchive(const core::Value& archived, core::ErrorPtr* error)
{
    return core::KeyedArchive::unarchivedObjectOfClass<DADeviceState>(archived, error);
}

namespace {

// Puts each item on its own indented line between parentheses, with a comma after all but the
// last.
std::string listDescription(const std::vector<std::string>& items)
{
    if (items.empty())
        return "(\n)";
    std::string out = "(";
    for (size_t i = 0; i < items.size(); ++i)
        out += (i ? ",\n    " : "\n    ") + items[i];
    return out + "\n)";
}

}

std::string DADeviceState::description() const
{
    // Stands for an absent field and also for a null entry within a list; an empty list prints as
    // bare parentheses, so the two can be told apart.
    const std::string none = "(null)";
    std::string history = none, errors = none;
    if (m_history) {
        std::vector<std::string> items;
        for (const auto& e : *m_history)
            items.push_back(e ? e->description() : none);
        history = listDescription(items);
    }
    if (m_errors) {
        std::vector<std::string> items;
        for (const auto& e : *m_errors)
            items.push_back(e ? e->description() : none);
        errors = listDescription(items);
    }
    return core::format("phase: %@; suiteName: %@; progress: %@; sessionSettings: %@; history: %@; errors: %@; "
                        "timestamp: %@",
                        _stringForPhase(m_phase), m_suiteName.value_or(none),
                        m_progress ? m_progress->description() : none,
                        m_sessionSettings ? m_sessionSettings->description() : none, history, errors,
                        m_timestamp ? std::to_string(*m_timestamp) : none);
}
