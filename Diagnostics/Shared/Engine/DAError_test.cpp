/*
 * Checks how DAError::setError fills an error slot and what it logs when it cannot. A free slot
 * takes the error and the call returns true; with an occupied or null slot the call returns false
 * and the new error shows up in the log only. The log is read through a capture made before the
 * calls. The log category is static state, which the last test changes and puts back.
 */
#include <Diagnostics/Shared/Engine/DAError.h>
#include <Core/Log.h>
#include <gtest/gtest.h>

TEST(DAError, FirstErrorStoredWinsAndLaterOnesOnlyLog)
{
    core::LogCapture capture;
    core::ErrorPtr error;
    EXPECT_TRUE(DAError::setError(&error, 7, "bad value %d for %@", 42, std::string("key")));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), "com.tamber.Outwork");
    EXPECT_EQ(error->code(), 7);
    EXPECT_EQ(error->localizedDescription(), "bad value 42 for key");

    // A second reference to the stored error, so the comparison below shows that the refused code
    // 8 did not replace it.
    auto first = error;
    EXPECT_FALSE(DAError::setError(&error, 8, "second"));
    EXPECT_EQ(error, first);
    EXPECT_TRUE(capture.contains("Error variable was previously assigned.  New unsaved error: "));
    EXPECT_TRUE(capture.contains("Code=8"));

    EXPECT_FALSE(DAError::setError(nullptr, 9, "lost"));
    EXPECT_TRUE(capture.contains("Error variable was nil.  New unsaved error: "));
    auto entries = capture.entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().level, core::LogLevel::Error);
    EXPECT_EQ(entries.back().category, 6);
}

TEST(DAError, NoFormatGivesEmptyInformation)
{
    core::ErrorPtr error;
    EXPECT_TRUE(DAError::setError(&error, 1, std::nullopt));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->userInfo().empty());
    EXPECT_EQ(error->code(), 1);
}

TEST(DAError, ExtensionsLogOnTheirCategory)
{
    core::LogCapture capture;
    DAError::setLogCategory(3);
    DAError::setError(nullptr, 1, "x");
    // Back to 6, the category the first test expects, because the setting outlives this test.
    DAError::setLogCategory(6);
    auto entries = capture.entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().category, 3);
}
