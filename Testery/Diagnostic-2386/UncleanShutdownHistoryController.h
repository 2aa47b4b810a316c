// Testery/Diagnostic-2386/UncleanShutdownHistoryController.h
#pragma once
#include <Core/Value.h>
#include <Testery/Diagnostic-2386/UncleanShutdownHistoryInputs.h>
#include <Vexbase/VBLogLine.h>
#include <Vexkit/VKDiagnosticController.h>
#include <cstdint>
#include <optional>

// One entry per relevant crash, panic, power-management reset, stackdump or memory-pressure record of the
// general log: {"timestamp", "type", "fields"}, in the collector's order. Status 0 whatever the log holds.
class UncleanShutdownHistoryController : public VKDiagnosticController {
public:
    static constexpr uint64_t kMaxKilledProcessLines = 100;

    void setupWithInputs(std::shared_ptr<VKDiagnosticInputs> inputs, std::shared_ptr<VKResponder> responder) override;
    void start() override;
    const std::shared_ptr<UncleanShutdownHistoryInputs>& inputs() const { return m_inputs; }

    // The fields dictionary of a record, or absent when it gives no entry.
    std::optional<core::Dictionary> _processEntry(const VBLogLine& line) const;
    std::optional<core::Dictionary> _processCrashEntry(const VBLogLine& line) const;
    std::optional<core::Dictionary> _processLegacyPanicEntry(const VBLogLine& line) const;
    std::optional<core::Dictionary> _processPMUEntry(const VBLogLine& line) const;
    std::optional<core::Dictionary> _processPanicEntry(const VBLogLine& line) const;
    std::optional<core::Dictionary> _processStackdumpEntry(const VBLogLine& line) const;
    std::optional<core::Dictionary> _processReaperEntry(const VBLogLine& line) const;
    // {"processName", "state", "reason"} of one killed-process part, or absent for a process not of interest
    // (logged only for a process of interest, at most kMaxKilledProcessLines times a run; what is not written is
    // counted and logged once by start).
    std::optional<core::Dictionary> _processReaperKilledProcessString(const std::string& part) const;

    static core::Array splitField(const std::string& text, char separator);

private:
    bool isProcessOfInterest(const std::string& name) const;

    std::shared_ptr<UncleanShutdownHistoryInputs> m_inputs;
    mutable uint64_t m_otherKilledProcesses = 0;   // during one start, on its thread
    mutable uint64_t m_killedProcessLines = 0;
};
