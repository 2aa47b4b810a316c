#include <Core/VirtualClock.h>
#include <Hardware/Battery.h>
#include <Hardware/DeviceAnswers.h>
#include <System/SystemReset.h>
#include <System/WearerDispatch.h>
#include <cmath>
#include <gtest/gtest.h>

namespace {
// This process's hub and answers made afresh: nothing has used the battery since.
struct FreshWatch {
    FreshWatch()
    {
        sys::SystemReset::resetForTesting();
        answers = hw::DeviceAnswers::create();
        answers->setAnswer(hw::Battery::kCapacityQuestion, int64_t{78});
        hw::DeviceAnswers::setShared(answers);
    }
    ~FreshWatch()
    {
        hw::DeviceAnswers::setShared(nullptr);
        sys::SystemReset::resetForTesting();
    }
    core::VirtualTime time;
    std::shared_ptr<hw::DeviceAnswers> answers;
};
}

TEST(Battery, AFirstChangeAfterTheWearerActedComesAfterTheWearersSteps)
{
    FreshWatch watch;
    sys::WearerDispatch::shared()->deliver({"battery", {{"level", 30}, {"charger", true}}});
    // The first use in this process is a change of its own: the wearer's step plays first, then this one.
    hw::Battery::set(55.5, std::nullopt);
    EXPECT_EQ(hw::Battery::percent(), 55.5);
    EXPECT_TRUE(hw::Battery::isExternalPowerConnected()) << "the wearer's charger stays";
    EXPECT_EQ(hw::QDCopyAnswer(hw::Battery::kChargingQuestion), core::Value(true));
    EXPECT_EQ(hw::QDCopyAnswer(hw::Battery::kCapacityQuestion), core::Value(55.5));
}

TEST(Battery, ObserversHearOfChangesOnly)
{
    FreshWatch watch;
    int heard = 0;
    auto token = hw::Battery::addObserver([&] { ++heard; });
    struct Step {
        std::optional<double> percent;
        std::optional<bool> charger;
        int heard;
        bool charging;
    };
    const Step steps[] = {
        {78, false, 1, false},    // "BatteryIsCharging" and the charger were not answered yet
        {78, false, 1, false},
        {std::nan(""), {}, 2, false},
        {120, true, 3, false},    // held to 100: full, not charging
        {99, {}, 4, true},
    };
    for (const auto& s : steps) {
        hw::Battery::set(s.percent, s.charger);
        EXPECT_EQ(heard, s.heard);
        EXPECT_EQ(hw::QDGetBoolAnswer(hw::Battery::kChargingQuestion), s.charging) << heard;
    }
    EXPECT_EQ(hw::Battery::percent(), 99);
    hw::Battery::removeObserver(token);
    hw::Battery::set(10, {});
    EXPECT_EQ(heard, 4);
}
