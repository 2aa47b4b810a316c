// platform/Vexbase/VBTestAutomation.h
#pragma once
#include <Core/Value.h>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Test-automation hooks of the interactive tests. Enabled when the environment variable
// ORRIN_TEST_AUTOMATION is "1" (or through the test seam). Each post is recorded twice: in memory (for tests
// in the same process) and as one JSON line appended to the watch file kRecordPath, which a wearer script
// reads to react to the tests (the wearer also gets each post as the distributed notification
// sys::WearerDispatch::kTestAutomationNotification):
//   {"kind": "configuration", "info": {...}, "date": "<ISO 8601>", "pid": 123}
//   {"kind": "event", "name": "TapTargetAppeared", "info": {...}, "date": "...", "pid": 123}
class VBTestAutomation {
public:
    static constexpr const char* kRecordPath = "/var/tmp/test-automation.jsonl";
    static constexpr const char* kEnvironmentName = "ORRIN_TEST_AUTOMATION";

    struct Record {
        std::string kind;                  // "configuration" or "event"
        std::optional<std::string> name;   // events only
        core::Dictionary info;
    };

    static std::shared_ptr<VBTestAutomation> sharedInstance();
    static void resetSharedInstance();   // test seam

    bool testAutomationEnabled() const;
    void setTestAutomationEnabled(bool enabled);   // test seam

    // Nothing happens while automation is off.
    static void postConfiguration(const core::Dictionary& configuration);
    static void postInteractiveTestEvent(const std::string& name, const core::Dictionary& info);

    std::vector<Record> records() const;

    VBTestAutomation();

private:
    void post(Record record);

    mutable std::mutex m_mutex;
    bool m_enabled;
    std::vector<Record> m_records;
};
