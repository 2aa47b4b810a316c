/*
 * Turns a diagnostics state record into a dictionary that can be written as JSON. Each key is set
 * for every record, with null for what the record lacks, so a reader need not test whether a key
 * is there.
 */
#include <sim/checkwelld/DeviceStateJson.h>

core::Value deviceStateJson(const DADeviceState& state)
{
    core::MutableDictionary d;
    d.set("phase", state.phase());
    d.set("phaseName", DADeviceState::_stringForPhase(state.phase()));
    d.set("suiteName", state.suiteName() ? core::Value(*state.suiteName()) : core::Value::null());
    d.set("progress", state.progress() ? *state.progress() : core::Value::null());
    d.set("sessionSettings", state.sessionSettings() ? core::Value(*state.sessionSettings()) : core::Value::null());
    // A missing history becomes null while an empty one becomes an empty list, so the two stay
    // distinguishable. The errors below keep the same difference.
    if (state.history()) {
        core::MutableArray history;
        for (const auto& entry : *state.history()) {
            history.append(core::Dictionary{
                {"testSuiteName", entry->testSuiteName() ? core::Value(*entry->testSuiteName()) : core::Value::null()},
                {"date", entry->date() ? core::Value(entry->date()->iso8601()) : core::Value::null()},
                {"skipped", entry->skipped()},
            });
        }
        d.set("history", history.build());
    } else {
        d.set("history", core::Value::null());
    }
    if (state.errors()) {
        core::MutableArray errors;
        // Only the domain and the code are carried over; other details of an error do not reach
        // the JSON.
        for (const auto& error : *state.errors())
            errors.append(core::Dictionary{{"domain", error->domain()}, {"code", error->code()}});
        d.set("errors", errors.build());
    } else {
        d.set("errors", core::Value::null());
    }
    d.set("timestamp", state.timestamp() ? core::Value(static_cast<int64_t>(*state.timestamp())) : core::Value::null());
    return d.build();
}
