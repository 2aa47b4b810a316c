// Testery/Diagnostic-3744/TemperatureHistoryController.h
#pragma once
#include <Testery/Common/DALogAnalysisController.h>

// Time the watch spent in its temperature trap, the highest temperature seen and the thermal mitigation
// events, from the general log's thermal records.
//   0     no completed time in warning and a well-formed entry and exit sequence
//   -101  time was spent in temperature warning (responseCode 1)
//   -102  a trap entry while another was open, an exit without entry, or an entry still open at the end
//         (responseCode 2)
// Status 0 is stored before the log is read and -102 as soon as a malformed sequence is met; a run cancelled
// before its end clears whatever it stored, so that an unread log never reads as passed.
class TemperatureHistoryController : public DALogAnalysisController {
public:
    static constexpr const char* kMitigationType = "101";

    std::vector<std::string> logIDs() const override;
    void parseLogsWithCollector(const std::shared_ptr<VBGeneralLogCollector>& collector) override;

    // The event of a "101" record: its date (null when it does not format) and four levels.
    static core::Dictionary mitigationEvent(const VBLogLine& line);
};
