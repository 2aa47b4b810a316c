/*
 * Drives DABatteryComponent against a fake watch: each test fills a DAProbeFixture with registry
 * nodes, canned answers or history-query results, then compares what the component reports with
 * literal values. The newest fixture is the one the component reads, so a test can keep one
 * component and change the watch under it by opening another fixture in an inner scope. The
 * shutdown-record and profile tests also set up a temporary root for the general log. The helpers
 * at the top build the power-source node and the log records that the tests share.
 */
#include <Core/Condition.h>
#include <Core/Semaphore.h>
#include <Diagnostics/Shared/Components/DABatteryComponent.h>
#include <Diagnostics/Shared/Components/DABatteryShutdownLog.h>
#include <Diagnostics/Shared/Components/testing/DAProbeFixture.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

using hw::RegistryEntry;
using hw::RegistryValue;

namespace {

constexpr const char* kSerial = "F8Y1234ABCDEFG";

RegistryValue bytes(std::vector<uint8_t> b)
{
    return RegistryValue::data(core::Data(std::move(b)));
}

// The nested "BatteryData" part of the node. Four values feed the gas gauge together with the
// top-level nominal capacity: MaxCapacity 289, for example, comes out as "fullChargeCapacity".
// Voltage is there to show that a key outside that set is not copied.
RegistryValue::Entries batteryData()
{
    return {
        {"MaxCapacity", RegistryValue::integer(289)},
        {"CycleCount", RegistryValue::integer(212)},
        {"DesignCapacity", RegistryValue::integer(308)},
        {"Voltage", RegistryValue::integer(3850)},
        {"LifetimeData", RegistryValue::dictionary({{"Raw", bytes({0, 1, 2, 3})}})},
        {"RaTableRaw", bytes({0xFF, 0xEE})},
    };
}

std::shared_ptr<RegistryEntry> addPowerSource(DAProbeFixture& watch, std::optional<RegistryValue::Entries> data,
                                              RegistryValue serial = RegistryValue::string(kSerial))
{
    // NominalChargeCapacity sits beside "BatteryData", not inside it, so it can still be reported
    // when the nested dictionary holds nothing useful.
    RegistryValue::Entries properties = {
        {"built-in", RegistryValue::boolean(true)},
        {"Serial", serial},
        {"NominalChargeCapacity", RegistryValue::integer(296)},
    };
    if (data)
        properties.emplace_back("BatteryData", RegistryValue::dictionary(*data));
    return watch.add(RegistryEntry::create("TamberSmartBattery", "battery", properties, {"PMPowerSource"}));
}

// A "141" record of a battery: fields 2 (serial) to 24.
DAGeneralLogRecord shutdownRecord(double date, const std::string& serial, std::optional<std::string> raData = "100;-5;40000")
{
    // The vector's first element is field 2 of the record, so 57.5 lands in field 3 and 31 in
    // field 4.
    std::vector<std::string> fields = {serial, "57.5", "31"};
    // Fields 5 to 22 hold ten times their own index, so an expected value tells which field was
    // read: a cycleCount of 130 can only come from field 13.
    for (int i = 5; i <= 22; ++i)
        fields.push_back(std::to_string(i * 10));
    fields.push_back(raData.value_or(""));
    fields.push_back("-1;2");
    // Both list fields must go, not just be blank: a missing field gives an empty list, while the
    // splitter turns an empty text into a list with one 0. Of the 23 elements, 21 remain.
    if (!raData) {
        fields.pop_back();
        fields.pop_back();   // the record ends after field 22
    }
    return {core::Date::fromTimeIntervalSince1970(date), DABatteryShutdownLog::kRecordType, fields};
}

}

// Covers which serials count as valid, and that the first read settles the answer for one
// component while a new component reads again.
TEST(DABatteryComponent, PresenceFollowsTheSerialReadOnce)
{
    struct Case {
        std::optional<RegistryValue> serial;
        bool present;
    };
    // Length decides for text: four characters are enough and three are not. A number is refused
    // however many digits it has, and a missing node counts as not present.
    const Case cases[] = {
        {RegistryValue::string(kSerial), true}, {RegistryValue::string("F8Y1"), true},
        {RegistryValue::string("F8Y"), false},  {RegistryValue::integer(12345678), false},
        {std::nullopt, false},
    };
    for (const auto& c : cases) {
        DAProbeFixture watch;
        if (c.serial)
            addPowerSource(watch, batteryData(), *c.serial);
        DABatteryComponent battery;
        EXPECT_EQ(battery.isPresent(), c.present);
    }

    // The component is asked before the node exists, so it keeps "no serial"; adding the node
    // afterwards changes nothing for it, and only the component created later sees the battery.
    DAProbeFixture watch;
    DABatteryComponent battery;
    EXPECT_FALSE(battery.isPresent());
    auto node = addPowerSource(watch, batteryData());
    EXPECT_FALSE(battery.isPresent()) << "the first read is kept, even when it found nothing";
    DABatteryComponent later;
    EXPECT_TRUE(later.isPresent());
    // With the node gone, presence and serial still come from the kept value, but the profile
    // reads the node afresh and therefore gives none.
    watch.registry->detach(node);
    EXPECT_TRUE(later.isPresent());
    EXPECT_EQ(later.serialNumber(), std::optional<std::string>(kSerial));
    core::LogCapture log;
    EXPECT_FALSE(later.profile()) << "no power-source node: no profile";
    EXPECT_TRUE(log.contains("[ERROR] Could not find the service"));
}

TEST(DABatteryComponent, GasGaugeAndRawData)
{
    DAProbeFixture watch;
    addPowerSource(watch, batteryData());
    DABatteryComponent battery;
    EXPECT_EQ(battery.getGasGaugeData(),
              (core::Dictionary{{"nominalChargeCapacity", 296}, {"fullChargeCapacity", 289}, {"cycleCount", 212},
                                {"designCapacity", 308}}));
    // The bytes come out as base64 text: 00 01 02 03 becomes "AAECAw==" and FF EE becomes "/+4=".
    core::MutableDictionary raw;
    battery.addRawRaDataToDictionary(raw);
    EXPECT_EQ(raw.build(), (core::Dictionary{{"lifetimeDataRaw", "AAECAw=="}, {"rawRaData", "/+4="}}));

    // Here "BatteryData" exists but lacks the capacities, its "Raw" is text instead of data, and
    // "RaTableRaw" is missing. Missing capacities are left out of the result, whereas the two raw
    // keys stay, with empty text.
    DAProbeFixture bare;
    addPowerSource(bare, RegistryValue::Entries{{"LifetimeData", RegistryValue::dictionary({{"Raw", RegistryValue::string("x")}})}});
    EXPECT_EQ(battery.getGasGaugeData(), (core::Dictionary{{"nominalChargeCapacity", 296}}));
    core::MutableDictionary empty;
    battery.addRawRaDataToDictionary(empty);
    EXPECT_EQ(empty.build(), (core::Dictionary{{"lifetimeDataRaw", ""}, {"rawRaData", ""}}));

    // A node that is found but whose properties cannot be read gives no dictionary at all, unlike
    // the node above, which gives a partial one.
    DAProbeFixture unreadable;
    addPowerSource(unreadable, batteryData())->setPropertiesReadable(false);
    core::LogCapture log;
    EXPECT_FALSE(battery.getGasGaugeData());
    EXPECT_TRUE(log.contains("[ERROR] Could not create properties"));
}

// Runs one history query per case and checks both the converted dictionary and the log line that
// goes with an answer or its absence.
TEST(DABatteryComponent, HistoryQueries)
{
    struct Case {
        const char* name;
        const char* query;
        std::optional<core::Dictionary> answer;
        std::optional<core::Dictionary> expected;
    };
    // The three conversions treat odd values differently. Capacities become integers, so 1234.7
    // gives 1234, and a missing or non-numeric one gives -1. Temperatures pass through unchanged,
    // even the text "warm", with null for a missing one. The resistance becomes a flag: 2 gives
    // true, 0 gives false, and text or nothing gives null.
    const Case cases[] = {
        {"capacities", "BatteryQueryForCapacity",
         core::Dictionary{{"fullChargeCapacityMax", 1234.7}, {"fullChargeCapacityAvg", "n/a"}},
         core::Dictionary{{"fullChargeCapacityMax", 1234}, {"fullChargeCapacityMin", -1}, {"fullChargeCapacityAvg", -1}}},
        {"no capacities", "BatteryQueryForCapacity", std::nullopt, std::nullopt},
        {"temperatures", "BatteryQueryForTemperature",
         core::Dictionary{{"TemperatureMax", 38.5}, {"TemperatureAvg", "warm"}},
         core::Dictionary{{"temperatureMax", 38.5}, {"temperatureMin", nullptr}, {"temperatureAvg", "warm"}}},
        {"no temperatures", "BatteryQueryForTemperature", std::nullopt, std::nullopt},
        {"resistance 2", "BatteryQueryForRBATT", core::Dictionary{{"RBATT", 2}}, core::Dictionary{{"serviceBatteryWarning", true}}},
        {"resistance 0", "BatteryQueryForRBATT", core::Dictionary{{"RBATT", 0}}, core::Dictionary{{"serviceBatteryWarning", false}}},
        {"resistance text", "BatteryQueryForRBATT", core::Dictionary{{"RBATT", "1"}}, core::Dictionary{{"serviceBatteryWarning", nullptr}}},
        {"resistance missing", "BatteryQueryForRBATT", core::Dictionary{}, core::Dictionary{{"serviceBatteryWarning", nullptr}}},
        {"no resistance", "BatteryQueryForRBATT", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        DAProbeFixture watch;
        watch.joulary->setAnswer(c.query, c.answer);
        DABatteryComponent battery;
        core::LogCapture log;
        std::optional<core::Dictionary> got;
        const std::string query = c.query;
        if (query == "BatteryQueryForCapacity")
            got = battery.generateMaxMinAvgCapacity();
        else if (query == "BatteryQueryForTemperature")
            got = battery.generateTempuratureData();
        else
            got = battery.generateServiceBatteryWarning();
        EXPECT_EQ(got, c.expected) << c.name;
        // The error line must appear exactly when the service gave no answer; an empty dictionary
        // is still an answer and must not log it.
        EXPECT_EQ(log.contains("[ERROR] " + query + " returned nil"), !c.answer) << c.name;
        if (c.answer) {
            EXPECT_TRUE(log.contains(query + ": ")) << c.name;
        }
    }
}

// Proves the overlap by making the queries wait for one another, then checks that the result of
// each one reached the profile.
TEST(DABatteryComponent, TheThreeQueriesRunAtTheSameTime)
{
    DAProbeFixture watch;
    addPowerSource(watch, batteryData());
    watch.joulary->setAnswer("BatteryQueryForCapacity", core::Dictionary{{"fullChargeCapacityMax", 292}});
    watch.joulary->setAnswer("BatteryQueryForTemperature", core::Dictionary{{"TemperatureMax", 38.5}});
    watch.joulary->setAnswer("BatteryQueryForRBATT", core::Dictionary{{"RBATT", 0}});

    // Each query waits inside the service until all three are in it (a real-time guard keeps a serial run
    // from hanging the test: it then fails on the count).
    std::mutex mutex;
    std::condition_variable cv;
    int arrived = 0;
    // Waiting releases the mutex, which lets the next query in; the third arrival finds the
    // condition already true and wakes the others. In a serial run the first two queries would
    // each wait out their 10 seconds and the third would pass at once, since `arrived` is never
    // lowered.
    watch.joulary->setQueryHook([&](const std::string&) {
        std::unique_lock lock(mutex);
        ++arrived;
        cv.notify_all();
        cv.wait_for(lock, std::chrono::seconds(10), [&] { return arrived >= 3; });
    });
    DABatteryComponent battery;
    auto entry = battery.profile();
    ASSERT_TRUE(entry);
    // `arrived` reaches 3 in a serial run as well, so the check uses the service's own peak of
    // simultaneous queries.
    EXPECT_EQ(watch.joulary->mostQueriesInFlight(), 3);
    EXPECT_EQ(entry->get("fullChargeCapacityMax"), core::Value(292));
    EXPECT_EQ(entry->get("temperatureMax"), core::Value(38.5));
    EXPECT_EQ(entry->get("serviceBatteryWarning"), core::Value(false));
}

TEST(DABatteryComponent, SixteenBitLists)
{
    struct Case {
        std::string text;
        core::Array values;
    };
    // Values past the signed 16-bit range wrap: 40000 - 65536 = -25536, and 65535 becomes -1.
    // Parsing stops at the first non-digit, so "12abc" gives 12 and "x4" gives 0. The empty piece
    // between two separators still counts, as 0. 99999999999 is first limited to 2147483647, whose
    // low 16 bits are all ones, hence -1.
    const Case cases[] = {
        {"100;-5;40000", core::Array{100, -5, -25536}},
        {"", core::Array{0}},
        {"7", core::Array{7}},
        {" 12;+3;x4;;-32768;65535", core::Array{12, 3, 0, 0, -32768, -1}},
        {"12abc;99999999999", core::Array{12, -1}},   // a number past 32 bits saturates, then keeps its low 16
    };
    for (const auto& c : cases)
        EXPECT_EQ(DABatteryComponent::_stringToSInt16Array(c.text, ";"), c.values) << c.text;
}

// Writes a general log with records of several batteries and checks that just those of the asked
// serial come back, in log order and with each field under its key.
TEST(DABatteryComponent, ShutdownRecordsOfThisBatteryOnly)
{
    core::TemporaryWatchRoot root;
    DAProbeFixture watch;
    // Five records, two of which match. The last one carries the serial plus an "X", which shows
    // that the whole field is compared and not just its beginning.
    ASSERT_TRUE(writeRootGeneralLog(std::nullopt, std::nullopt,
                                    {shutdownRecord(1766000000, "F8Y0000OTHER01"),
                                     shutdownRecord(1766100000, kSerial),
                                     shutdownRecord(1766200000, "F8Y0000OTHER02"),
                                     shutdownRecord(1766300000, kSerial, std::nullopt),
                                     shutdownRecord(1766400000, std::string(kSerial) + "X")}));
    core::Array entries = DABatteryShutdownLog::entriesForSerial(std::string(kSerial));
    ASSERT_EQ(entries.size(), 2u);
    const core::Dictionary& first = *entries[0].ifDictionary();
    // The 23 keys are the timestamp, the percentage, the temperature, 18 integers and two lists.
    EXPECT_EQ(first.size(), 23u);
    EXPECT_EQ(first.get("timestamp"), core::Value("2025-12-18T23:20:00Z"));
    EXPECT_EQ(first.get("previousUIPercent"), core::Value(57.5));
    EXPECT_EQ(first.get("temperature"), core::Value(31));
    // The first, ninth and last of the 18 integers are probed. They come from fields 5, 13 and 22,
    // so a shift anywhere in the key table would show in at least one of them.
    EXPECT_EQ(first.get("presentDepthOfDischarge"), core::Value(50));
    EXPECT_EQ(first.get("cycleCount"), core::Value(130));
    EXPECT_EQ(first.get("steadyStateResistance"), core::Value(220));
    EXPECT_EQ(first.get("rawRaData"), core::Value(core::Array{100, -5, -25536}));
    EXPECT_EQ(first.get("averageCurrentSamples"), core::Value(core::Array{-1, 2}));
    const core::Dictionary& short_ = *entries[1].ifDictionary();
    EXPECT_EQ(short_.get("rawRaData"), core::Value(core::Array{}));
    EXPECT_EQ(short_.get("averageCurrentSamples"), core::Value(core::Array{}));

    EXPECT_TRUE(DABatteryShutdownLog::entriesForSerial(std::nullopt).empty());
    core::MutableDictionary d;
    // The key is written even when no record matches, so readers of the profile find an empty list
    // instead of a missing entry.
    DABatteryComponent().addShutdownLogForSerial(std::string("F8Y0000NOBODY"), d);
    EXPECT_EQ(d.get("shutdownLog"), core::Value(core::Array{}));
}

TEST(DABatteryComponent, ChargeStateAndCounters)
{
    DAProbeFixture watch;
    DABatteryComponent battery;
    EXPECT_EQ(battery.isBatteryCharging(), core::Value::null());
    EXPECT_EQ(battery.batteryLevel(), core::Value::null());
    EXPECT_EQ(battery.isPowerConnected(), core::Value::null());
    EXPECT_EQ(battery.upoCount(), core::Value::null());
    EXPECT_EQ(battery.fbsn(), core::Value::null());
    // Charging and external power hand back the value as answered, so true stays a boolean and 0
    // stays a number. The level is turned into text, and only from a number: 78 gives "78", but
    // the text "78" gives null.
    watch.answers->setAnswer("BatteryIsCharging", true);
    watch.answers->setAnswer("BatteryCurrentCapacity", 78);
    watch.answers->setAnswer("ExternalPowerSourceConnected", 0);
    EXPECT_EQ(battery.isBatteryCharging(), core::Value(true));
    EXPECT_EQ(battery.batteryLevel(), core::Value("78"));
    EXPECT_EQ(battery.isPowerConnected(), core::Value(0));
    watch.answers->setAnswer("BatteryCurrentCapacity", "78");
    EXPECT_EQ(battery.batteryLevel(), core::Value::null());

    struct Counter {
        RegistryValue value;
        core::Value count;
    };
    // Data shorter than four bytes is filled up with zeros, so 5, 0 gives 5 and no bytes give 0.
    // Bytes after the fourth are ignored, which leaves four 0xFF bytes as -1. A registry integer
    // is taken as it is, while a real number gives null.
    const Counter counters[] = {
        {bytes({5, 0, 0, 0}), 5},
        {bytes({5, 0}), 5},
        {bytes({0xFF, 0xFF, 0xFF, 0xFF, 9}), -1},
        {bytes({}), 0},
        {RegistryValue::integer(7), 7},
        {RegistryValue::real(7.5), nullptr},
    };
    // The same component is asked under a fresh fixture each time, so this also shows that the
    // counter is not kept between calls.
    for (const auto& c : counters) {
        DAProbeFixture w;
        w.add(RegistryEntry::create("TamberD2255PMU", "pmu", {{"PMUBootUPOCounter", c.value}}));
        EXPECT_EQ(battery.upoCount(), c.count) << c.count.description();
    }

    struct Factory {
        std::optional<RegistryValue> value;
        core::Value text;
    };
    // The text needs a zero byte to end it, and bytes after that zero are ignored. A lone zero
    // gives empty text, which is distinct from null. An unterminated run, a byte outside ASCII, a
    // string instead of data, or a missing property gives null.
    const Factory ids[] = {
        {bytes({'A', 'B', 'C', 0}), "ABC"},
        {bytes({'A', 'B', 'C', 0, 'Z'}), "ABC"},
        {bytes({0}), ""},
        {bytes({'A', 'B', 'C'}), nullptr},
        {bytes({'A', 0xC3, 0xA9, 0}), nullptr},
        {RegistryValue::string("ABC"), nullptr},
        {std::nullopt, nullptr},
    };
    for (const auto& c : ids) {
        DAProbeFixture w;
        RegistryValue::Entries properties;
        if (c.value)
            properties.emplace_back("battery-factory-id", *c.value);
        w.addNamed("charger", "PlatformDevice", properties);
        EXPECT_EQ(battery.fbsn(), c.text) << c.text.description();
    }
}

// Fixes the order of the profile's keys, which must not depend on which of the parallel queries
// finishes first.
TEST(DABatteryComponent, ProfileKeysInOrder)
{
    core::TemporaryWatchRoot root;
    DAProbeFixture watch;
    addPowerSource(watch, batteryData());
    // The temperature query gets no answer on purpose, so its three keys are absent below. The
    // capacity answer has one value, yet its three keys appear because the missing ones are filled
    // with -1.
    watch.joulary->setAnswer("BatteryQueryForCapacity", core::Dictionary{{"fullChargeCapacityMax", 292}});
    watch.joulary->setAnswer("BatteryQueryForRBATT", core::Dictionary{{"RBATT", 0}});
    DABatteryComponent battery;
    ASSERT_TRUE(battery.isPresent());
    auto entry = battery.profile()->build();
    // The charging, level, power, counter and factory keys are listed although this watch answers
    // none of them: they are kept with a null value.
    EXPECT_EQ(entry.keys(),
              (std::vector<std::string>{"nominalChargeCapacity", "fullChargeCapacity", "cycleCount", "designCapacity",
                                        "lifetimeDataRaw", "rawRaData", "fullChargeCapacityMax",
                                        "fullChargeCapacityMin", "fullChargeCapacityAvg", "serviceBatteryWarning",
                                        "shutdownLog", "isBatteryCharging", "currentBatteryLevel",
                                        "isExternalPowerConnected", "upoCount", "fbsn", "type", "serialNumber"}));
    EXPECT_EQ(entry.get("type"), core::Value("Battery"));
    EXPECT_EQ(entry.get("serialNumber"), core::Value(kSerial));
    EXPECT_EQ(entry.get("shutdownLog"), core::Value(core::Array{}));
}
