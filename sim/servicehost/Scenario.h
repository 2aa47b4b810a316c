// sim/servicehost/Scenario.h
#pragma once
#include <Core/Error.h>
#include <Core/Value.h>
#include <optional>
#include <string>
#include <vector>

// What the stand-in service host asks of a session, read from sim/scenarios/*.json:
//
//   {
//     "name": "two-tests",
//     "enroll": {"accept": true},                         // or {"accept": false, "errorCode": -1000}
//     "localizedStrings": {"SKIP_SUITE": "Skip %@?"},     // the host's texts
//     "assets": {"pattern-1": {"text": "..."}},           // or {"base64": "..."}, or {"file": "../assets/x.png"}
//                                                         // (relative to the scenario's folder)
//     "steps": [
//       {"do": "start"},
//       {"do": "queryProperties", "components": [{"type": "Button", "identifier": "Side"}]},
//       {"do": "queryAvailableTests"},
//       {"do": "settings", "settings": {"displayDeviceIdentifier": true}},
//       {"do": "startSuite", "name": "Suite A", "description": "..."},
//       {"do": "progress", "value": 0.5},
//       {"do": "startTest", "testId": 9001, "parameters": {...}, "wait": true, "timeout": 60},
//       {"do": "waitForResult", "testId": 9001, "timeout": 60},
//       {"do": "cancelTest", "testId": 9001},
//       {"do": "pause", "code": -1004}, {"do": "resume"},
//       {"do": "pauseSending", "testId": 9001, "code": -1003}, {"do": "resumeSending", "testId": 9001},
//       {"do": "finishSending", "testId": 9001},
//       {"do": "image", "base64": "..."},
//       {"do": "sleep", "seconds": 0.2},
//       {"do": "drop"},                                    // the host closes the link
//       {"do": "completeSuite", "name": "Suite A", "description": "..."}, {"do": "cancelSuite"},
//       {"do": "end", "code": null}                       // or an error code
//     ]
//   }
//
// A short form with "suites" instead of "steps" plays a whole session (see Scenario.cpp); a test entry there
// may carry "wearer" (its wearer script), "timeout" (seconds for its result) and "cancelAfter" (seconds after
// which the host cancels it).
// A scenario file is outside input: a malformed one is refused with an error naming the step.
struct Scenario {
    struct Step {
        std::string action;
        core::Dictionary arguments;   // the step's other keys, checked for the action
    };

    std::string name;
    bool acceptEnrollment = true;
    std::optional<int64_t> enrollmentErrorCode;
    core::Dictionary localizedStrings;
    core::Dictionary assets;   // name -> data
    std::vector<Step> steps;

    static constexpr uint64_t kMaxAssetFileBytes = 16u << 20;

    // `baseFolder`: where asset files named relatively are found (the scenario file's folder).
    static std::optional<Scenario> fromJson(const std::string& text, core::ErrorPtr* error,
                                            const std::string& baseFolder = {});
    static std::optional<Scenario> fromFile(const std::string& hostPath, core::ErrorPtr* error);
};
