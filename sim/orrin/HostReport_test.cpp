/*
 * Checks how HostReport reads a session's record, using small JSON texts in tables and no files.
 * The first test covers the end of the session and the pairing of results with started tests; the
 * other two compare the sentences about missing results and unanswered queries word for word. A
 * change of wording in HostReport.cpp therefore has to be made here as well. Failures name the
 * case or print its JSON, since each loop runs through several.
 */
#include <gtest/gtest.h>
#include <sim/orrin/HostReport.h>

// Reports as sim/servicehost writes them: while the session runs, after an orderly end, after a drop and
// when no app enrolled.
TEST(HostReport, ReadsHowTheServiceHostEndedTheSession)
{
    struct Case {
        const char* name;
        const char* json;
        bool enrolled;
        std::string endedBy;
        std::optional<int64_t> endError;
        size_t tests;
        // How many of the started tests have a status, whatever its value.
        size_t answered;
    };
    // The orderly end starts the same test twice, so its two results must go to different starts;
    // the status -101 counts as an answer just like 0. The last case has no "endCode" at all,
    // which must read the same as null.
    const Case cases[] = {
        {"running", R"({"enrolled": true, "started": [{"testId": 1, "suite": "A"}], "results": [], "endedBy": null,
                        "endCode": null})", true, "", std::nullopt, 1, 0},
        {"orderly end", R"({"enrolled": true, "started": [{"testId": 1, "suite": "A"}, {"testId": 1, "suite": "A"}],
                            "results": [{"testId": 1, "statusCode": 0, "duration": 0.5},
                                        {"testId": 1, "statusCode": -101, "duration": 1}],
                            "endedBy": "host", "endCode": null})", true, "host", std::nullopt, 2, 2},
        {"ended with an error", R"({"enrolled": true, "started": [], "results": [], "endedBy": "host",
                                    "endCode": -1001})", true, "host", -1001, 0, 0},
        {"dropped", R"({"enrolled": true, "started": [{"testId": 1}, {"testId": 2}],
                        "results": [{"testId": 1, "statusCode": 0}], "endedBy": "drop", "endCode": null})",
         true, "drop", std::nullopt, 2, 1},
        {"nobody enrolled", R"({"enrolled": false, "started": [], "results": [], "endedBy": null, "stopped": true})",
         false, "", std::nullopt, 0, 0},
    };
    for (const auto& c : cases) {
        std::string error;
        auto report = orrin::HostReport::fromJson(c.json, &error);
        // A report that was not parsed ends the test here, because the lines below dereference it.
        ASSERT_TRUE(report) << c.name << ": " << error;
        EXPECT_EQ(report->enrolled(), c.enrolled) << c.name;
        EXPECT_EQ(report->endedBy(), c.endedBy) << c.name;
        EXPECT_EQ(report->droppedByHost(), c.endedBy == "drop") << c.name;
        // Completion is expected exactly when someone is named as having ended the session, so the
        // running case and the one nobody enrolled in are both incomplete.
        EXPECT_EQ(report->completed(), !c.endedBy.empty()) << c.name;
        EXPECT_EQ(report->endError(), c.endError) << c.name;
        ASSERT_EQ(report->tests().size(), c.tests) << c.name;
        size_t answered = 0;
        for (const auto& t : report->tests())
            answered += t.status.has_value();
        EXPECT_EQ(answered, c.answered) << c.name;
        // None of the cases has more results than starts, so nothing may be left over.
        EXPECT_TRUE(report->unexpectedResults().empty()) << c.name;
    }
    // The second result of a test started once is the app's fault, kept apart.
    auto twice = orrin::HostReport::fromJson(
        R"({"started": [{"testId": 7}], "results": [{"testId": 7, "statusCode": 0}, {"testId": 7, "statusCode": 0}]})",
        nullptr);
    ASSERT_TRUE(twice);
    // Test 7 was started once: the first result is paired with it and the second is left over.
    EXPECT_EQ(twice->unexpectedResults().size(), 1u);
    // An array is valid JSON but no report. The null error pointer shows that a caller may do
    // without the message.
    EXPECT_FALSE(orrin::HostReport::fromJson("[1]", nullptr));
}

// Goes through the reasons `missingResults` can give, except that of the app ending the session
// itself.
TEST(HostReport, EveryStartedTestWithoutAResultIsNamedWithWhy)
{
    struct Case {
        const char* json;
        std::vector<std::string> lines;
    };
    // The first case is fully answered and gives no line. Where test 3 is started twice with one
    // result, the first start takes it and only the second is reported, so one line is expected
    // and not two. Cases without a suite also check that the bracketed part is left out.
    const Case cases[] = {
        {R"({"started": [{"testId": 1, "suite": "A"}], "results": [{"testId": 1, "statusCode": 0}], "endedBy": "host"})",
         {}},
        {R"({"started": [{"testId": 1, "suite": "A"}, {"testId": 2, "suite": "A"}], "results": [{"testId": 1, "statusCode": 0}],
             "endedBy": "host", "endCode": null})",
         {"Diagnostic-2 (suite \"A\") has no result: the app never sent it before the host ended the session"}},
        {R"({"started": [{"testId": 3}], "results": [], "endedBy": "host", "endCode": -1002})",
         {"Diagnostic-3 has no result: the session ended with host error -1002 before the app sent it"}},
        {R"({"started": [{"testId": 3}, {"testId": 3}], "results": [{"testId": 3, "statusCode": 0}], "endedBy": "drop"})",
         {"Diagnostic-3 has no result: the service host dropped the connection before the app sent it"}},
        {R"({"started": [{"testId": 4}], "results": [], "endedBy": null})",
         {"Diagnostic-4 has no result: the session stopped before the app sent it"}},
    };
    for (const auto& c : cases) {
        std::string error;
        auto report = orrin::HostReport::fromJson(c.json, &error);
        ASSERT_TRUE(report) << error;
        // Compares the whole list, so an extra line fails as much as a missing one.
        EXPECT_EQ(report->missingResults(), c.lines) << c.json;
    }
}

// Covers both sentence forms, with and without a time, and the records that must give no sentence.
TEST(HostReport, WhatTheAppLeftUnansweredIsSaidOfTheApp)
{
    struct Case {
        const char* json;
        std::optional<std::string> text;
    };
    // A null and a missing entry both mean that nothing was left unanswered. The time is optional,
    // as the case without seconds shows, but the operation is not: seconds alone give no sentence,
    // and neither does a plain string in place of the object.
    const Case cases[] = {
        {R"({"unanswered": null})", std::nullopt},
        {R"({})", std::nullopt},
        {R"({"unanswered": {"operation": "queryAvailableTests", "seconds": 30}})",
         "did not answer the host's queryAvailableTests within 30 s"},
        {R"({"unanswered": {"operation": "queryProperties", "seconds": 2.5}})",
         "did not answer the host's queryProperties within 2.5 s"},
        {R"({"unanswered": {"operation": "sendTestResult", "testId": 3743, "seconds": 120}})",
         "sent no result for Diagnostic-3743 within 120 s"},
        {R"({"unanswered": {"operation": "didUpdateSettings"}})", "did not answer the host's didUpdateSettings"},
        {R"({"unanswered": {"seconds": 30}})", std::nullopt},
        {R"({"unanswered": "queryAvailableTests"})", std::nullopt},
    };
    for (const auto& c : cases) {
        std::string error;
        auto report = orrin::HostReport::fromJson(c.json, &error);
        ASSERT_TRUE(report) << error;
        // Compares optionals, so an absent sentence and an empty one would not be equal.
        EXPECT_EQ(report->unanswered(), c.text) << c.json;
    }
}
