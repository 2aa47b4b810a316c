// Testery/Common/testing/DACheckHarness.h
#pragma once
#include <Core/Date.h>
#include <Core/TemporaryWatchRoot.h>
#include <Core/Value.h>
#include <Core/WatchFileSystem.h>
#include <Core/WatchPath.h>
#include <Vexbase/DAGeneralLogConstants.h>
#include <Vexbase/VBDateFormatter.h>
#include <Vexbase/VBGeneralLogWriter.h>
#include <Vexkit/VKDiagnostic.h>
#include <Vexkit/VKDiagnosticInputs.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A private watch root for one check test, with writers for the two general logs.
class DACheckWatch {
public:
    DACheckWatch() = default;
    ~DACheckWatch() { closeLogs(); }
    DACheckWatch(const DACheckWatch&) = delete;
    DACheckWatch& operator=(const DACheckWatch&) = delete;

    const std::string& root() const { return m_root.hostPath(); }

    // The host path of a watch path, its parent folders made.
    std::string host(const std::string& watchPath) const
    {
        auto path = core::WatchPath::hostPath(watchPath);
        EXPECT_TRUE(path) << watchPath;
        std::string parent = watchPath.substr(0, watchPath.rfind('/'));
        if (!parent.empty())
            core::WatchFileSystem::makeDirectories(parent);
        return path.value_or("");
    }
    std::string writeFile(const std::string& watchPath, const std::string& contents) const
    {
        std::string path = host(watchPath);
        EXPECT_TRUE(core::WatchFileSystem::writeFileAtomically(watchPath, contents)) << watchPath;
        return path;
    }

    // The user's general log; its header carries the restore date when one is given (first call decides).
    VBGeneralLogWriter& userLog(std::optional<core::Date> restoreDate = std::nullopt)
    {
        return writer(m_user, std::string(DAMobileLogPath), restoreDate);
    }
    VBGeneralLogWriter& rootLog() { return writer(m_rootLog, std::string(DARootLogPath), std::nullopt); }

    void record(core::Date date, const std::string& type, const std::vector<std::string>& fields)
    {
        EXPECT_TRUE(userLog().writeRecord(date, type, fields)) << type;
    }
    void closeLogs()
    {
        for (auto* w : {&m_user, &m_rootLog})
            if (*w) {
                (*w)->close();
                w->reset();
            }
    }

private:
    VBGeneralLogWriter& writer(std::unique_ptr<VBGeneralLogWriter>& slot, const std::string& folder,
                               std::optional<core::Date> restoreDate)
    {
        if (!slot) {
            std::string path = host(folder + "/" + std::string(DALogFileName));
            slot = VBGeneralLogWriter::open(path, VBGeneralLogWriter::Mode::Truncate);
            EXPECT_TRUE(slot) << path;
            if (restoreDate)
                slot->writeHeader(*restoreDate, restoreDate, std::nullopt);
        }
        return *slot;
    }

    core::TemporaryWatchRoot m_root;
    std::unique_ptr<VBGeneralLogWriter> m_user;
    std::unique_ptr<VBGeneralLogWriter> m_rootLog;
};

// One check run in this process the way the extension runtime drives it: the parameter validator, setup,
// start (the test's thread is the caller's), teardown.
template <typename Controller, typename Inputs = VKNoInputs>
struct DACheckRun {
    bool valid = false;
    std::shared_ptr<Inputs> inputs = std::make_shared<Inputs>();
    std::shared_ptr<Controller> controller = std::make_shared<Controller>();

    std::optional<int64_t> status() const { return controller->result()->statusCode(); }
    core::Dictionary data() const { return controller->result()->data(); }
    std::vector<std::string> files() const { return controller->result()->files(); }
    core::Value value(const std::string& key) const { return data().get(key).value_or(core::Value("<missing>")); }

    // Validation only.
    static DACheckRun validate(const core::Dictionary& parameters)
    {
        DACheckRun run;
        run.valid = run.inputs->validateAndInitializeParameters(parameters);
        return run;
    }

    // The whole run; `beforeStart` may cancel or adjust the controller after setup. False when the inputs
    // were refused (nothing else then runs).
    static DACheckRun run(const core::Dictionary& parameters = {},
                          const std::function<void(Controller&)>& beforeStart = {}, bool teardown = true)
    {
        DACheckRun run = validate(parameters);
        if (!run.valid)
            return run;
        run.controller->setupWithInputs(run.inputs, nullptr);
        if (beforeStart)
            beforeStart(*run.controller);
        run.controller->start();
        EXPECT_TRUE(run.controller->isFinished()) << "a check finishes on every path";
        if (teardown)
            run.controller->teardown();
        return run;
    }
};

// Dates of fixtures: whole seconds from a fixed point, and their result-date text.
inline core::Date fixtureDate(double secondsAfter = 0)
{
    return core::Date::fromTimeIntervalSince1970(1765000000 + secondsAfter);   // 2025-12-06T05:46:40Z
}
inline std::string resultDateText(core::Date date)
{
    return VBDateFormatter::sharedFormatter()->formatterWithType(0)->stringFromDate(date).value_or("");
}
