/*
 * Checks where a new error ends up: in the caller's empty variable, or in the log when there is no
 * variable or it is already taken. The log is read through a capture, so its entries can be
 * counted and compared.
 */
#include <Core/Log.h>
#include <Testery/Common/OSDError.h>
#include <gtest/gtest.h>

TEST(OSDError, StoresTheFirstErrorWithItsFormattedDescription)
{
    core::ErrorPtr error;
    EXPECT_TRUE(OSDError::setError(&error, "com.example.domain", 2104, "scan failed: %d devices, %@", 3,
                                   core::Value("timeout")));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->domain(), "com.example.domain");
    EXPECT_EQ(error->code(), 2104);
    EXPECT_EQ(error->localizedDescription(), "scan failed: 3 devices, timeout");
    // The description is held twice, as the error's text and under the user-information key.
    EXPECT_EQ(error->userInfo().get(OSDError::kLocalizedDescriptionKey), core::Value("scan failed: 3 devices, timeout"));
}

TEST(OSDError, AnErrorWithoutFormatHasEmptyUserInfo)
{
    core::ErrorPtr error;
    EXPECT_TRUE(OSDError::setError(&error, "d", -7));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code(), -7);
    EXPECT_TRUE(error->userInfo().empty()) << "no description was given";
}

TEST(OSDError, NeverReplacesAnErrorNorWritesThroughANullOutParameter)
{
    core::LogCapture capture;
    EXPECT_FALSE(OSDError::setError(nullptr, "d", 1, "lost %d", 1));
    ASSERT_EQ(capture.entries().size(), 1u);
    EXPECT_EQ(capture.entries()[0].category, 3);
    EXPECT_EQ(capture.entries()[0].level, core::LogLevel::Error);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // check that leaves the rest of the text open.
    EXPECT_EQ(capture.entries()[0].text.rfind("Error variable was nil.  New unsaved error: ", 0), 0u);

    // Emptied so that the count of one below belongs to the second failure.
    capture.clear();
    auto first = core::Error::create("first", 10);
    core::ErrorPtr error = first;
    EXPECT_FALSE(OSDError::setError(&error, "second", 20, "replacement"));
    EXPECT_EQ(error, first) << "the stored error stays";
    ASSERT_EQ(capture.entries().size(), 1u);
    EXPECT_EQ(capture.entries()[0].text.rfind("Error variable was previously assigned.  New unsaved error: ", 0), 0u);
    EXPECT_TRUE(capture.contains("replacement")) << "the unsaved error is described";
}
