// platform/TST/TSTTestResult.h
#pragma once
#include <Core/Object.h>
#include <Core/Value.h>
#include <memory>
#include <mutex>

// The result of one test the service host started, filled by the app and sent back with
// `TSTSession::sendTestResult`. Files are paths of the result files (watch or host paths the host can read).
class TSTTestResult : public core::Object {
public:
    static std::shared_ptr<TSTTestResult> create(core::Value testId);

    core::Value testId() const;
    core::Value statusCode() const;
    void setStatusCode(core::Value statusCode);
    double testDuration() const;
    void setTestDuration(double seconds);
    core::Dictionary data() const;
    void setData(core::Dictionary data);
    core::Array files() const;
    void setFiles(core::Array files);

    std::string description() const override;

    explicit TSTTestResult(core::Value testId) : m_testId(std::move(testId)) {}

private:
    mutable std::mutex m_mutex;
    core::Value m_testId;
    core::Value m_statusCode;
    double m_testDuration = 0;
    core::Dictionary m_data;
    core::Array m_files;
};
