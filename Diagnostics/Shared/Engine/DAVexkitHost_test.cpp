/*
 * Checks which identifiers count as extension numbers, first by running a table of values through
 * extensionNumber, then by sending bad reals through beginDiagnostic and isHeadless of a
 * DAVexkitHost built on its default VKHost.
 */
#include <Diagnostics/Shared/Engine/DAVexkitHost.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(DAVexkitHost, HostIdentifiersAreRangeCheckedBeforeTheyBecomeNumbers)
{
    struct Case {
        core::Value identifier;
        std::optional<int64_t> number;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The edges matter most: 2^53 is the last number accepted, 9.3e18 lies just above the int64_t
    // range, and -2^63 fits that range but is negative. Text and booleans are refused, not
    // converted.
    const Case cases[] = {
        {core::Value(3983), 3983},
        {core::Value(3983.0), 3983},
        {core::Value(0), 0},
        {core::Value(9007199254740992.0), int64_t(1) << 53},
        {core::Value(3983.5), std::nullopt},
        {core::Value(1e300), std::nullopt},
        {core::Value(-1e300), std::nullopt},
        {core::Value(9.3e18), std::nullopt},
        {core::Value(-9223372036854775808.0), std::nullopt},
        {core::Value(nan), std::nullopt},
        {core::Value(inf), std::nullopt},
        {core::Value(-inf), std::nullopt},
        {core::Value(-1.0), std::nullopt},
        {core::Value(-1), std::nullopt},
        {core::Value(std::numeric_limits<int64_t>::max()), std::nullopt},
        {core::Value("3983"), std::nullopt},
        {core::Value(true), std::nullopt},
        {core::Value::null(), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DAVexkitHost::extensionNumber(c.identifier), c.number) << c.identifier.description();
}

TEST(DAVexkitHost, AnIdentifierOutOfRangeCompletesAsUnknownWithoutAskingTheHost)
{
    DAVexkitHost host;
    for (double bad : {1e300, -1.0, std::nan("")}) {
        int calls = 0;
        core::ErrorPtr seen;
        // Capturing locals by reference works because the refusal completes before beginDiagnostic
        // returns.
        host.beginDiagnostic(core::Value(bad), {}, {}, [&](std::shared_ptr<VKResult> result, core::ErrorPtr error) {
            ++calls;
            EXPECT_FALSE(result);
            seen = error;
        });
        // Exactly one call is wanted: 0 would leave the caller waiting, 2 would finish the test
        // twice.
        ASSERT_EQ(calls, 1) << bad;
        // Stops the test here on a null error, which the next line would dereference.
        ASSERT_TRUE(seen) << bad;
        EXPECT_EQ(seen->code(), VKErrorUnknownDiagnostic) << bad;
        EXPECT_EQ(host.isHeadless(core::Value(bad)), std::nullopt) << bad;
    }
}
