// Testery/Diagnostic-3737/UnsupportedAppController.h
#pragma once
#include <Testery/Common/DALogAnalysisController.h>
#include <array>
#include <string_view>

// Whether any crash, stackdump or memory-pressure record names one of the unsupported app-store apps.
//   0     none found; "unsupportedApps" null
//   -101  found; "unsupportedApps" the names found, sorted, each once
class UnsupportedAppController : public DALogAnalysisController {
public:
    static constexpr std::array<std::string_view, 3> kUnsupportedAppNames = {"Pryhatch", "Pryhatch_", "Installer"};
    static constexpr size_t kProcessNameField = 4;

    std::vector<std::string> logIDs() const override;
    void parseLogsWithCollector(const std::shared_ptr<VBGeneralLogCollector>& collector) override
    {
        parseLogsWithColletor(collector);
    }
    void parseLogsWithColletor(const std::shared_ptr<VBGeneralLogCollector>& collector);
};
