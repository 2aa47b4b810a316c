/*
 * Checks the report reader from its text helpers up to whole files. The first two tests call the
 * version functions directly, without files or installed apps. The later ones write report files
 * into a fixture watch and load them through initWithLogPath, comparing the fields that come out.
 * The table of reports also needs the fixture apps, because a Version line is judged against what
 * is installed.
 */
#include <Testery/Common/testing/DACheckHarness.h>
#include <Testery/Common/testing/DAFixtureApps.h>
#include <Testery/Diagnostic-4282/DASystemStabilityLog.h>

namespace {

class Apps : public DAFixtureApps {
public:
    // Each row ends with the short version and then the bundle version. The swapped app holds the
    // weather app's two values in reverse, so a report matching one must fail for the other; the
    // removed app has matching versions but is not installed.
    Apps()
        : DAFixtureApps({
              {"com.example.weather", true, "Weather", "34", "1.2"},
              {"com.example.swapped", true, "Swapped", "1.2", "34"},
              {"com.example.removed", false, "Removed", "34", "1.2"},
          })
    {
    }
};

}

TEST(DASystemStabilityLog, VersionTextRules)
{
    struct Case {
        const char* text;
        std::optional<std::string> bundle;
        std::optional<std::string> shortVersion;
    };
    // The rows cover missing pieces as well as normal text. "2.10" keeps its zero because the
    // ending is "10" and not ".0", while ".0" shrinks to an empty text that is present, which
    // differs from an absent version.
    const Case cases[] = {
        {"1.2.0 (34)", "1.2", "34"},
        {"  2.0.0 (2.10)", "2", "2.10"},
        {"5.1", "5.1", std::nullopt},
        {"(34)", std::nullopt, std::nullopt},
        {"3 (", "3", std::nullopt},
        {"3 (7", "3", "7"},
        {"", std::nullopt, std::nullopt},
        {".0 (1.0.0)", "", "1"},
    };
    for (const auto& c : cases) {
        auto version = DASystemStabilityLog::versionStringByRemovingSurplusInformation(c.text);
        EXPECT_EQ(version.bundleVersion, c.bundle) << c.text;
        EXPECT_EQ(version.shortVersion, c.shortVersion) << c.text;
    }
    EXPECT_EQ(DASystemStabilityLog::shortenedVersionString(std::nullopt), std::nullopt);
    EXPECT_EQ(DASystemStabilityLog::shortenedVersionString(std::string(" 2.10.0.0\n")), "2.10");
    // The leading pair of spaces goes, three inner spaces shrink to one, and the final space, tab
    // and newline are trimmed.
    EXPECT_EQ(DASystemStabilityLog::stringWithoutWhiteSpace("  a   b \t\n"), "a b");
}

TEST(DASystemStabilityLog, ApplicationVersionEquality)
{
    struct Case {
        DAApplicationVersion receiver, other;
        bool equal;
    };
    // Values stand in the order short version, bundle version. The rows with an absent short
    // version in the receiver expect false even when both sides hold the same values; the row
    // without a bundle version ignores the other side's "9".
    const Case cases[] = {
        {{"34", "1.2"}, {"34", "1.2"}, true},
        {{"34", "1.2"}, {"34", "1.3"}, false},
        {{"34", std::nullopt}, {"34", "9"}, true},
        {{std::nullopt, "1.2"}, {std::nullopt, "1.2"}, false},
        {{std::nullopt, std::nullopt}, {std::nullopt, std::nullopt}, false},
        {{"34", "1.2"}, {std::nullopt, "1.2"}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.receiver.isEqual(c.other), c.equal)
            << c.receiver.shortVersion.value_or("-") << "/" << c.receiver.bundleVersion.value_or("-");
}

TEST(DASystemStabilityLog, ReportsThatAreReadOrDropped)
{
    struct Case {
        const char* name;
        const char* fileName;
        std::string contents;
        // When this is false the row's remaining expectations are not compared, since there is no
        // log to ask.
        bool readable;
        std::optional<std::string> bundleID;
        bool hasCrashTime;
        std::vector<std::string> codes;
        bool versionOK;
    };
    const std::string header109 = R"({"report_type": "109", "bundleID": "com.example.weather"})";
    // The padding after "Date/Time:" is seven spaces: three pairs are dropped and the last one is
    // trimmed, while the single spaces inside the date survive for the formatter. The body has no
    // Version line, so each row decides whether and where one appears.
    const std::string body = "Incident Identifier: 1234\n"
                             "Date/Time:       2025-12-06 05:46:40.250 +0000\n"
                             "Exception Codes: 0x1, 0x2\n";
    const Case cases[] = {
        {"a matching app crash", "a.orc", header109 + "\n" + body + "Version:         1.2.0 (34)\nThread 0 Crashed:\n",
         true, "com.example.weather", true, {"0x1", "0x2"}, true},
        {"versions the wrong way round", "a.orc",
         R"({"report_type": 109, "bundleID": "com.example.swapped"})" "\n" + body + "Version: 1.2.0 (34)\n", true,
         "com.example.swapped", true, {"0x1", "0x2"}, false},
        {"no Version line before the first Thread line", "a.orc",
         header109 + "\n" + body + "Thread 0 Crashed:\nVersion: 1.2 (34)\n", true, "com.example.weather", true,
         {"0x1", "0x2"}, false},
        {"an app that is not installed", "a.orc",
         R"({"report_type": "109", "bundleID": "com.example.removed"})" "\nVersion: 1.2 (34)\n", true,
         "com.example.removed", false, {}, false},
        {"a panic: line 1 only", "p.orc",
         R"({"report_type": "210"})" "\n" + body, true, std::nullopt, false, {}, true},
        {"a report type outside the list", "x.orc", R"({"report_type": "999", "bundleID": "a"})" "\n", false,
         std::nullopt, false, {}, false},
        {"a header that is not JSON", "x.orc", "report_type: 109\n" + body, false, std::nullopt, false, {}, false},
        {"a header that is a JSON array", "x.orc", "[109]\n", false, std::nullopt, false, {}, false},
        {"a header without type", "x.orc", R"({"bundleID": "a"})" "\n", false, std::nullopt, false, {}, false},
        {"a type of another kind", "x.orc", R"({"report_type": [109]})" "\n", false, std::nullopt, false, {}, false},
        {"an empty file", "x.orc", "", false, std::nullopt, false, {}, false},
        {"a synced report", "a.orc.synced", header109 + "\n" + body, false, std::nullopt, false, {}, false},
        {"another name", "a.txt", header109 + "\n" + body, false, std::nullopt, false, {}, false},
        {"lines without value are skipped", "a.orc",
         header109 + "\nDate/Time:\nno colon here\nException Codes: 0x9\nVersion: 1.2 (34)\n", true,
         "com.example.weather", false, {"0x9"}, true},
        {"an unreadable crash time", "a.orc", header109 + "\nDate/Time: yesterday\n", true, "com.example.weather",
         false, {}, false},
    };
    Apps apps;
    DACheckWatch watch;
    for (const auto& c : cases) {
        // Several rows share the name a.orc, so each row's contents are written just before they
        // are read.
        std::string path = watch.writeFile(std::string("/reports/") + c.fileName, c.contents);
        auto log = DASystemStabilityLog::initWithLogPath(path);
        ASSERT_EQ(log != nullptr, c.readable) << c.name;
        if (!log)
            continue;
        EXPECT_EQ(log->bundleID(), c.bundleID) << c.name;
        EXPECT_EQ(log->crashTime().has_value(), c.hasCrashTime) << c.name;
        EXPECT_EQ(log->exceptionCodes(), c.codes) << c.name;
        EXPECT_EQ(log->satisfiesMinimumVersionCriteria(), c.versionOK) << c.name;
    }
    // The name is acceptable here, so the rejection comes from the failed opening and not from the
    // suffix test.
    EXPECT_EQ(DASystemStabilityLog::initWithLogPath(watch.root() + "/missing.orc"), nullptr);
}

TEST(DASystemStabilityLog, CrashTimeIsReadInTheCrashReportFormat)
{
    DACheckWatch watch;
    std::string path = watch.writeFile("/r/t.orc", "{\"report_type\": \"109\"}\nDate/Time: 2025-12-06 05:46:40.250 +0100\n");
    auto log = DASystemStabilityLog::initWithLogPath(path);
    ASSERT_TRUE(log);
    ASSERT_TRUE(log->crashTime());
    // 1765000000 is 05:46:40 UTC on that day. The text gives the same clock time at +0100, which
    // is one hour earlier in UTC, hence the subtracted 3600.
    EXPECT_DOUBLE_EQ(log->crashTime()->timeIntervalSince1970(), 1765000000.25 - 3600);
    EXPECT_TRUE(log->satisfiesMinimumVersionCriteria() == false) << "a type-109 report without a Version line";
}
