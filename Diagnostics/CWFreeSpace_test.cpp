// Diagnostics/CWFreeSpace_test.cpp
#include <Core/Preferences.h>
#include <Core/TemporaryWatchRoot.h>
#include <Diagnostics/CWFreeSpace.h>
#include <Hardware/DeviceAnswers.h>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Checks the free-space decision, the reading of thresholds and the size text against tables of
// cases. The fixture installs its own device answers as the shared ones for each test and removes
// them afterwards, so a test controls both inputs of the check: free bytes through setFree() and
// thresholds through setPreference(). The two plain tests at the end call static functions that
// depend only on their arguments and need no fixture.
class FreeSpaceTest : public ::testing::Test {
protected:
    void SetUp() override { hw::DeviceAnswers::setShared(answers); }
    void TearDown() override { hw::DeviceAnswers::setShared(nullptr); }

    void setFree(std::optional<core::Value> system, std::optional<core::Value> user)
    {
        // An absent count is left out of the dictionary, but the answer itself is still set. A
        // missing answer is a separate case with its own test.
        core::MutableDictionary usage;
        if (system)
            usage.set(hw::kMQQDiskUsageTotalSystemAvailable, *system);
        if (user)
            usage.set(hw::kMQQDiskUsageAmountDataAvailable, *user);
        answers->setAnswer("DiskUsage", usage.build());
    }
    void setPreference(const char* key, std::optional<core::Value> value)
    {
        auto prefs = core::Preferences::forDomain(CWFreeSpace::kDomain);
        // No value means removing the key, so a threshold from an earlier case in the loop cannot
        // carry over.
        if (value)
            prefs->setValue(key, *value);
        else
            prefs->removeValue(key);
        ASSERT_TRUE(prefs->synchronize());
    }

    core::TemporaryWatchRoot root;
    std::shared_ptr<hw::DeviceAnswers> answers = hw::DeviceAnswers::create();
};

}

TEST_F(FreeSpaceTest, ThresholdsAgainstFreeBytes)
{
    // The largest signed count is still below the threshold -1, which compares as the largest
    // unsigned 64-bit number.
    const auto huge = core::Value(std::numeric_limits<int64_t>::max());
    struct Case {
        const char* what;
        std::optional<core::Value> systemPref, userPref;
        std::optional<core::Value> systemFree, userFree;
        bool enough;
    };
    // Where no system preference is given its threshold is 0, so the user count decides the
    // result. With both entries missing, 0 user bytes fall short of the default 2097152 but do
    // meet a threshold of 0.
    const Case cases[] = {
        {"defaults, exactly 2 MiB", {}, {}, core::Value(0), core::Value(2097152), true},
        {"defaults, one byte short", {}, {}, core::Value(0), core::Value(2097151), false},
        {"threshold as text", {}, core::Value("2097152"), core::Value(0), core::Value(2097152), true},
        {"threshold as text, short", {}, core::Value("2097152"), core::Value(0), core::Value(2097151), false},
        {"text with trailing words", {}, core::Value(" 1000 bytes"), core::Value(0), core::Value(1000), true},
        {"negative text is never met", {}, core::Value("-1"), core::Value(0), huge, false},
        {"number threshold", {}, core::Value(1000), core::Value(0), core::Value(1000), true},
        {"real threshold is truncated", {}, core::Value(1000.9), core::Value(0), core::Value(1000), true},
        {"wrong type gives the default", {}, core::Value(core::Array{}), core::Value(0), core::Value(2097151), false},
        {"system threshold met", core::Value(5000), core::Value(0), core::Value(5000), core::Value(0), true},
        {"system threshold missed", core::Value(5000), core::Value(0), core::Value(4999), huge, false},
        {"missing entries read 0", {}, {}, std::nullopt, std::nullopt, false},
        {"missing entries with zero thresholds", {}, core::Value(0), std::nullopt, std::nullopt, true},
    };
    for (const auto& c : cases) {
        // Both preferences are written for each case, even when absent, to undo the case before.
        setPreference(CWFreeSpace::kSystemKey, c.systemPref);
        setPreference(CWFreeSpace::kUserKey, c.userPref);
        setFree(c.systemFree, c.userFree);
        EXPECT_EQ(CWFreeSpace::checkIfFreeSpaceAvailable(), c.enough) << c.what;
    }
}

TEST_F(FreeSpaceTest, NoDiskUsageAnswerIsNoSpaceUnlessBothThresholdsAreZero)
{
    answers->removeAnswer("DiskUsage");
    EXPECT_FALSE(CWFreeSpace::checkIfFreeSpaceAvailable());
    // The system threshold is already 0 by default, so clearing the user one makes both
    // comparisons 0 against 0, which passes.
    setPreference(CWFreeSpace::kUserKey, core::Value(0));
    EXPECT_TRUE(CWFreeSpace::checkIfFreeSpaceAvailable());
}

TEST(CWFreeSpaceThreshold, ValuesReadAsTheirType)
{
    struct Case {
        std::optional<core::Value> value;
        int64_t expected;
    };
    // The default passed below is 7, which no readable value here produces, so an expected 7
    // always means the fallback was taken.
    const Case cases[] = {
        {std::nullopt, 7},
        {core::Value("12"), 12},
        {core::Value("-12"), -12},
        {core::Value("99999999999999999999"), std::numeric_limits<int64_t>::max()},
        {core::Value("abc"), 0},
        {core::Value(int64_t(-1)), -1},   // unsigned all ones: never met
        {core::Value(true), 1},
        {core::Value(core::Dictionary{}), 7},
        {core::Value::null(), 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CWFreeSpace::thresholdFromValue(c.value, 7), c.expected)
            << (c.value ? c.value->description() : "none");
}

TEST(CWFreeSpaceText, SizesReadAsAPersonWould)
{
    struct Case {
        double bytes;
        const char* text;
    };
    // 999 and 1000 lie on either side of the change from bytes to KB. 2.1 MB and 250 MB lie on
    // either side of 100, where the decimal is dropped.
    for (const auto& c : {Case{2097152, "2.1 MB"}, Case{999, "999 bytes"}, Case{1000, "1.0 KB"},
                          Case{250e6, "250 MB"}, Case{-5, "0 bytes"}})
        EXPECT_EQ(CWFreeSpace::fileSizeText(c.bytes), c.text) << c.bytes;
}
