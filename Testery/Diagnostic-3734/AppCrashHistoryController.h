// Testery/Diagnostic-3734/AppCrashHistoryController.h
#pragma once
#include <Testery/Common/DALogAnalysisController.h>
#include <Testery/Diagnostic-3734/AppCrashHistoryInputs.h>
#include <optional>

// Counts the crash records of each app (of other makers, or a listed app of the maker's own) by display
// name and reports the apps whose count and whose crashes per day since the last restore pass both
// thresholds.
//   0     no app passed them; "frequentlyCrashingApps" null
//   -101  some did; "frequentlyCrashingApps" their names, sorted
class AppCrashHistoryController : public DALogAnalysisController {
public:
    static constexpr const char* kMakerPrefix = "com.tamber.";

    void setupWithInputs(std::shared_ptr<VKDiagnosticInputs> inputs, std::shared_ptr<VKResponder> responder) override;
    const std::shared_ptr<AppCrashHistoryInputs>& inputs() const { return m_inputs; }

    std::vector<std::string> logIDs() const override;
    void parseLogsWithCollector(const std::shared_ptr<VBGeneralLogCollector>& collector) override;

    // The display name crashes are counted under, or absent when the app's crashes are not counted.
    std::optional<std::string> userFriendlyAppNameForBundleID(const std::optional<std::string>& bundleID) const;
    // The application registry's localized name of the app.
    std::optional<std::string> appNameForBundleID(const std::string& bundleID) const;

private:
    std::shared_ptr<AppCrashHistoryInputs> m_inputs;
};
