// Testery/Diagnostic-2386/UncleanShutdownHistoryController.h
#pragma once
#include <Core/Value.h>
#include <Core/WireWriter.h>
#include <Testery/Diagnostic-2386/UncleanShutdownHistoryInputs.h>
#include <Vexbase/VBLogLine.h>
#include <Vexbase/VBLogLineView.h>
#include <Vexkit/VKDiagnosticController.h>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// One entry per relevant crash, panic, power-management reset, stackdump or memory-pressure record of the
// general log: {"timestamp", "type", "fields"}, in the collector's order. Status 0 whatever the log holds.
//
// A long log gives a result of hundreds of megabytes: start writes it straight into its wire encoding as the
// records are read (each record read in place), never as a tree of values, so that its memory is about the
// size of the result and none of it is copied again on the way to the host.
class UncleanShutdownHistoryController : public VKDiagnosticController {
public:
    static constexpr uint64_t kMaxKilledProcessLines = 100;

    void setupWithInputs(std::shared_ptr<VKDiagnosticInputs> inputs, std::shared_ptr<VKResponder> responder) override;
    void start() override;
    const std::shared_ptr<UncleanShutdownHistoryInputs>& inputs() const { return m_inputs; }

    // The fields dictionary of a record, or absent when it gives no entry.
    std::optional<core::Dictionary> _processEntry(const VBLogLine& line) const;
    // The same, written to `fields` in its wire encoding; false, with nothing written, when the record gives no
    // entry. The parser of each type the same way.
    bool _processEntry(const VBLogLineView& line, core::WireWriter& fields) const;
    bool _processCrashEntry(const VBLogLineView& line, core::WireWriter& fields) const;
    bool _processLegacyPanicEntry(const VBLogLineView& line, core::WireWriter& fields) const;
    bool _processPMUEntry(const VBLogLineView& line, core::WireWriter& fields) const;
    bool _processPanicEntry(const VBLogLineView& line, core::WireWriter& fields) const;
    bool _processStackdumpEntry(const VBLogLineView& line, core::WireWriter& fields) const;
    bool _processReaperEntry(const VBLogLineView& line, core::WireWriter& fields) const;

    // One killed-process part split at "+": a missing state or reason is absent (null in the entry).
    struct KilledProcess {
        std::string_view processName;
        std::optional<std::string_view> state;
        std::optional<std::string_view> reason;
    };
    // The part's {"processName", "state", "reason"}, or absent for a process not of interest (logged only for a
    // process of interest, at most kMaxKilledProcessLines times a run; what is not written is counted and
    // logged once by start).
    std::optional<KilledProcess> _processReaperKilledProcessString(std::string_view part) const;

private:
    bool isProcessOfInterest(std::string_view name) const;

    std::shared_ptr<UncleanShutdownHistoryInputs> m_inputs;
    mutable uint64_t m_otherKilledProcesses = 0;   // during one start, on its thread
    mutable uint64_t m_killedProcessLines = 0;
    mutable std::vector<KilledProcess> m_killed;   // the kills of one record, while its entry is written
};
