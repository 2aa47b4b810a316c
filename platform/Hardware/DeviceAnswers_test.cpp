/*
 * Checks the answers read from a device profile through the free functions that callers use. Each
 * test parses JSON, builds a DeviceAnswers from it and installs it as the shared instance, because
 * QDCopyAnswer and its number and boolean variants take no service argument. The shared instance
 * is process-wide state, so a guard object clears it again when the test ends.
 */
#include <Core/DeviceProfile.h>
#include <Hardware/DeviceAnswers.h>
#include <gtest/gtest.h>

using namespace hw;

namespace {

// Keeps the load error instead of asserting on it, so that one helper serves both good and
// malformed profiles.
struct SharedAnswers {
    explicit SharedAnswers(const std::string& json)
    {
        core::ErrorPtr error;
        auto profile = core::DeviceProfile::fromJson(json, "devices.json", &error);
        EXPECT_NE(profile, nullptr);
        answers = DeviceAnswers::fromProfile(*profile, &error);
        loadError = error;
        DeviceAnswers::setShared(answers);
    }
    // Clearing the shared instance makes the next user load again instead of seeing this test's
    // answers.
    ~SharedAnswers() { DeviceAnswers::setShared(nullptr); }
    std::shared_ptr<DeviceAnswers> answers;
    core::ErrorPtr loadError;
};

}

TEST(DeviceAnswers, AnswersOfEachKindAndMissingOnes)
{
    SharedAnswers shared(R"({"answers": {
        "SerialNumber": "F4GXK0QJHF9X", "ChipUniqueID": 1311768467463790320, "BatteryIsCharging": true,
        "BatteryCurrentCapacity": 87, "DiskUsage": {"TotalDataCapacity": 28000000000, "AmountDataAvailable": 21000000000},
        "DisplayPanelSerialNumber": {"hex": "4c43443132330000"}, "DisplayZoomGeometry": {"default": [184, 2, 224, 2], "zoomed": [156, 2, 195, 2]},
        "DMin": {"2": 5}, "DeviceColor": "unknown", "CPUArchitecture": null, "BatteryVoltage": 3.91}})");
    ASSERT_EQ(shared.loadError, nullptr);
    struct Case {
        const char* question;
        std::optional<core::ValueKind> kind;
    };
    const Case cases[] = {
        {"SerialNumber", core::ValueKind::String},
        {"ChipUniqueID", core::ValueKind::Integer},
        {"BatteryIsCharging", core::ValueKind::Boolean},
        {"BatteryVoltage", core::ValueKind::Real},
        {"DiskUsage", core::ValueKind::Dictionary},
        {kQDDisplaySerialNumberQuestion, core::ValueKind::Data},
        {kQDDisplayGeometryQuestion, core::ValueKind::Dictionary},
        {"CPUArchitecture", std::nullopt},   // null in the profile: no answer
        {"MLBSerialNumber", std::nullopt},
    };
    for (const auto& c : cases) {
        auto answer = QDCopyAnswer(c.question);
        // The kind is wrapped in an optional, so a missing answer compares equal to nullopt and
        // needs no separate branch.
        EXPECT_EQ(answer ? std::optional(answer->kind()) : std::nullopt, c.kind) << c.question;
    }
    EXPECT_EQ(QDCopyAnswer("DiskUsage")->ifDictionary()->get(kMQQDiskUsageAmountDataAvailable)->integerValue(),
              21000000000);
    // Sixteen hex digits make eight bytes: the two zero bytes at the end are kept.
    EXPECT_EQ(QDCopyAnswer(kQDDisplaySerialNumberQuestion)->ifData()->size(), 8u);

    // The number is above 2^53 and has no exact double, so a detour through floating point would
    // show here.
    EXPECT_EQ(QDGetSInt64Answer("ChipUniqueID", 0), 1311768467463790320);
    EXPECT_EQ(QDGetSInt64Answer("MissingNumber", -7), -7);
    EXPECT_EQ(QDGetSInt64Answer("SerialNumber", 3), 3) << "a text is no number";
    EXPECT_TRUE(QDGetBoolAnswer("BatteryIsCharging"));
    EXPECT_FALSE(QDGetBoolAnswer("wapi"));
    // The profile has no such question, so the result follows the caller's default until setAnswer
    // supplies one.
    EXPECT_TRUE(QDGetBoolAnswer("wapi", true));

    shared.answers->setAnswer("wapi", true);
    EXPECT_TRUE(QDGetBoolAnswer("wapi"));
    shared.answers->removeAnswer("SerialNumber");
    EXPECT_FALSE(QDCopyAnswer("SerialNumber").has_value());
}

TEST(DeviceAnswers, BadBytesInAProfileAreAnError)
{
    // Three digits leave half a pair. The valid SerialNumber beside it is dropped too, since the
    // section is taken whole or not at all.
    SharedAnswers shared(R"({"answers": {"SerialNumber": "X", "DisplayPanelSerialNumber": {"hex": "4c4"}}})");
    ASSERT_NE(shared.loadError, nullptr);
    EXPECT_EQ(shared.loadError->localizedDescription(),
              "devices.json: answers.DisplayPanelSerialNumber.hex: not valid hexadecimal text (pairs of 0-9, a-f)");
    EXPECT_FALSE(QDCopyAnswer("SerialNumber").has_value()) << "a wrong section answers nothing";
}
