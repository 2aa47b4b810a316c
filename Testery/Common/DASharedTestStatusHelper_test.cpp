/*
 * Pins the mapping from archive error codes to statuses, first with constructed errors, then with
 * a real failed write.
 */
#include <Testery/Common/DASharedTestStatusHelper.h>
#include <Vexbase/VBMutableArchive.h>
#include <gtest/gtest.h>

TEST(DASharedTestStatusHelper, ArchiveErrorCodesMapToStatusCodes)
{
    struct Case {
        std::optional<int64_t> code;
        int64_t status;
    };
    // Both edges are tried from both sides: 0 and 11 fall outside the range, 1 and 10 inside.
    const Case cases[] = {
        {std::nullopt, -999}, {0, -999}, {1, -2009}, {2, -2008}, {9, -2001}, {10, -2000}, {11, -999}, {-1, -999},
    };
    for (const auto& c : cases) {
        core::ErrorPtr error;
        // Without a code the pointer stays null, which is the case of no error.
        if (c.code)
            error = core::Error::create("any.domain", *c.code);
        EXPECT_EQ(DASharedTestStatusHelper::statusCodeForArchiveError(error), c.status)
            << "code " << c.code.value_or(-12345);
    }
}

TEST(DASharedTestStatusHelper, AFailureOfTheRealArchiveWriterMapsByItsCode)
{
    auto archive = VBMutableArchive::archive();
    core::ErrorPtr error;
    EXPECT_FALSE(archive->addURL("/no/such/file", &error));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(DASharedTestStatusHelper::statusCodeForArchiveError(error), -2010 + VBMutableArchive::kErrorFileNotFound);
}
