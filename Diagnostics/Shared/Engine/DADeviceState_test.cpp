/*
 * Pins down the state record's defaults, the independence of its copies and, above all, its
 * archive: what survives a round trip, what a missing key reads as and what makes a read fail. The
 * archive cases start from a fresh, valid record in which archivedWith changes a single key, so
 * the outcome can be put down to that key. The last test covers the history entries that the
 * record carries.
 */
#include <Core/KeyedArchive.h>
#include <Diagnostics/Shared/Engine/DADeviceState.h>
#include <Core/Wire.h>
#include <gtest/gtest.h>

namespace {

// Archives a default record, then sets `key` to the value, or removes it when there is none.
// Setting also adds keys that a fresh record does not write, such as "suiteName" and "timestamp".
core::Value archivedWith(const std::string& key, std::optional<core::Value> value)
{
    core::MutableDictionary d(*DADeviceState::create()->archive().ifDictionary());
    if (value)
        d.set(key, *value);
    else
        d.remove(key);
    return d.build();
}

}

TEST(DADeviceState, NewRecordDefaults)
{
    auto state = DADeviceState::create();
    EXPECT_EQ(state->phase(), DADevicePhaseNotRunning);
    EXPECT_EQ(state->progress(), core::Value(-1));
    EXPECT_FALSE(state->suiteName());
    EXPECT_EQ(state->sessionSettings(), core::Dictionary());
    // The lists must be present and empty, which is not the same as absent.
    EXPECT_TRUE(state->history() && state->history()->empty());
    EXPECT_TRUE(state->errors() && state->errors()->empty());
    EXPECT_FALSE(state->timestamp());
    // The prefix is 20 characters long: 7 for "phase: ", 11 for the phase name and 2 for the
    // separator.
    EXPECT_EQ(state->description().substr(0, 20), "phase: Not Running; ");
}

TEST(DADeviceState, PhaseNames)
{
    struct Case {
        int64_t phase;
        const char* name;
    };
    // The last two cases lie just outside the known range of 0 to 5, one on each side.
    const Case cases[] = {{0, "Not Running"}, {1, "Inactive"}, {2, "Enrolling"}, {3, "Profiling"},
                          {4, "Active"}, {5, "Archiving"}, {6, "unknown"}, {-1, "unknown"}};
    for (const auto& c : cases)
        EXPECT_EQ(DADeviceState::_stringForPhase(c.phase), c.name);
}

TEST(DADeviceState, CopyIsASnapshot)
{
    auto state = DADeviceState::create();
    state->setHistory(DADeviceState::History{DAHistoryEntry::create("A", false)});
    auto copy = state->copy();
    EXPECT_FALSE(copy->suiteName());

    // history() gives a const view, so the list is edited apart and put back whole. The source
    // then holds B and A, while the copy must still hold A alone.
    auto history = *state->history();
    history.insert(history.begin(), DAHistoryEntry::create("B", true));
    state->setHistory(history);
    state->setPhase(DADevicePhaseActive);
    ASSERT_EQ(copy->history()->size(), 1u);
    EXPECT_EQ(copy->history()->front()->testSuiteName(), "A");
    EXPECT_EQ(copy->phase(), DADevicePhaseNotRunning);
}

TEST(DADeviceState, ArchiveRoundTripThroughTheWire)
{
    // Every field gets a value other than its default, so one lost on the way cannot pass
    // unnoticed.
    auto state = DADeviceState::create();
    state->setPhase(DADevicePhaseActive);
    state->setSuiteName("Suite");
    state->setProgress(core::Value(0.5));
    state->setSessionSettings(core::Dictionary{{"displayDeviceIdentifier", true},
                                               {"nested", core::Array{1, "x", core::Value::null()}}});
    state->setHistory(DADeviceState::History{
        DAHistoryEntry::create("B", core::Date::fromTimeIntervalSince1970(2000), true),
        DAHistoryEntry::create("A", core::Date::fromTimeIntervalSince1970(1000), false)});
    state->setErrors(DADeviceState::Errors{core::Error::create(DADeviceStateErrorDomain, 2)});
    // The largest unsigned value does not fit a signed 64-bit integer, so it returns intact only
    // if the casts on writing and reading undo each other.
    state->setTimestamp(UINT64_C(18446744073709551615));

    core::ErrorPtr error;
    // Going through real bytes also tests that the wire format keeps the kinds apart, such as the
    // real 0.5 and the explicit null in the settings.
    auto bytes = core::Wire::encode(state->archive());
    auto read = DADeviceState::unarchive(core::Wire::decode(bytes, &error), &error);
    // The message is evaluated only when the assertion fails, so `error` is not dereferenced after
    // a good read.
    ASSERT_TRUE(read) << error->description();
    EXPECT_EQ(read->phase(), DADevicePhaseActive);
    EXPECT_EQ(read->suiteName(), "Suite");
    EXPECT_EQ(read->progress()->kind(), core::ValueKind::Real);
    EXPECT_EQ(read->sessionSettings(), state->sessionSettings());
    ASSERT_EQ(read->history()->size(), 2u);
    EXPECT_EQ((*read->history())[0]->testSuiteName(), "B");
    EXPECT_TRUE((*read->history())[0]->skipped());
    EXPECT_EQ((*read->history())[1]->date(), core::Date::fromTimeIntervalSince1970(1000));
    ASSERT_EQ(read->errors()->size(), 1u);
    EXPECT_EQ((*read->errors())[0]->domain(), DADeviceStateErrorDomain);
    EXPECT_EQ((*read->errors())[0]->code(), 2);
    EXPECT_EQ(read->timestamp(), UINT64_C(18446744073709551615));
    // Comparing the descriptions also covers details not checked one by one, such as the date of B
    // and the skipped flag of A.
    EXPECT_EQ(read->description(), state->description());
}

TEST(DADeviceState, MissingKeysReadAsAbsentNotAsDefaults)
{
    struct Case {
        const char* key;
        std::function<bool(const DADeviceState&)> absent;
    };
    // A fresh record has progress -1 and empty containers, so a default that leaked through would
    // be caught here. The phase is not optional and falls back to 0. "suiteName" and "timestamp"
    // are not listed, as a fresh archive lacks them anyway.
    const Case cases[] = {
        {"progress", [](const DADeviceState& s) { return !s.progress(); }},
        {"phase", [](const DADeviceState& s) { return s.phase() == 0; }},
        {"sessionSettings", [](const DADeviceState& s) { return !s.sessionSettings(); }},
        {"history", [](const DADeviceState& s) { return !s.history(); }},
        {"errors", [](const DADeviceState& s) { return !s.errors(); }},
    };
    for (const auto& c : cases) {
        core::ErrorPtr error;
        auto read = DADeviceState::unarchive(archivedWith(c.key, std::nullopt), &error);
        ASSERT_TRUE(read) << c.key;
        EXPECT_TRUE(c.absent(*read)) << c.key;
    }
}

TEST(DADeviceState, FieldsOfAWrongKindFailTheRead)
{
    struct Case {
        const char* key;
        core::Value value;
    };
    // The faults sit at different depths: the field itself, a value inside the settings, a date
    // inside an array in the settings, and a field of a single history entry or error. Each must
    // fail the whole read, not just drop the bad part.
    const Case cases[] = {
        {"phase", "2"},
        {"suiteName", 5},
        {"progress", "half"},
        {"sessionSettings", core::Array{}},
        {"sessionSettings", core::Dictionary{{"blob", core::Data::fromString("x")}}},
        {"sessionSettings", core::Dictionary{{"deep", core::Array{core::Date::fromTimeIntervalSince1970(1)}}}},
        {"history", core::Array{"not an entry"}},
        {"history", core::Array{core::Dictionary{{"$class", "DAHistoryEntry"}, {"date", "yesterday"}}}},
        {"history", core::Dictionary{}},
        {"errors", core::Array{core::Dictionary{{"$class", "Error"}, {"domain", 1}, {"code", 2}}}},
        {"errors", core::Array{"not an error"}},
        {"timestamp", 1.5},
    };
    for (const auto& c : cases) {
        core::ErrorPtr error;
        EXPECT_FALSE(DADeviceState::unarchive(archivedWith(c.key, c.value), &error)) << c.key << " " << c.value.description();
        // A null result alone is not enough: the caller must also be told why.
        EXPECT_TRUE(error) << c.key;
    }
    // A valid field does not make up for the missing class mark, and neither does a plain string
    // that spells the class name.
    core::ErrorPtr error;
    EXPECT_FALSE(DADeviceState::unarchive(core::Dictionary{{"phase", 1}}, &error));   // not a state record
    EXPECT_FALSE(DADeviceState::unarchive(core::Value("DADeviceState"), &error));
}

TEST(DAHistoryEntry, DefaultsArchiveAndDescription)
{
    auto entry = DAHistoryEntry::create();
    EXPECT_EQ(entry->testSuiteName(), "");
    EXPECT_TRUE(entry->date());
    EXPECT_FALSE(entry->skipped());

    // A fixed date at the epoch makes the expected text exact; the flag prints as 1, not as a
    // word.
    auto dated = DAHistoryEntry::create("Suite", core::Date::fromTimeIntervalSince1970(0), true);
    EXPECT_EQ(dated->description(), "testSuiteName: Suite; date: 1970-01-01T00:00:00Z; skipped: 1");

    core::ErrorPtr error;
    // With nothing but the class mark, the name and date read as absent, unlike the empty name and
    // present date that create() gives. The skipped flag is not optional and reads as false.
    auto bare = core::KeyedArchive::unarchivedObjectOfClass<DAHistoryEntry>(core::Dictionary{{"$class", "DAHistoryEntry"}}, &error);
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->testSuiteName());
    EXPECT_FALSE(bare->date());
    EXPECT_FALSE(bare->skipped());
    // A name that is present but of the wrong kind fails the read, where a missing one was
    // accepted.
    EXPECT_FALSE(core::KeyedArchive::unarchivedObjectOfClass<DAHistoryEntry>(
        core::Dictionary{{"$class", "DAHistoryEntry"}, {"testSuiteName", core::Array{}}}, &error));
    EXPECT_FALSE(core::KeyedArchive::unarchivedObjectOfClass<DAHistoryEntry>(
        core::Dictionary{{"$class", "DADeviceState"}}, &error));   // another class is not an entry
}
