// platform/TST/TSTTestAttributes.h
#pragma once
#include <Core/Object.h>
#include <Core/Value.h>
#include <memory>
#include <string>

// One test the app can run, as it answers the host's available-tests query.
class TSTTestAttributes : public core::Object {
public:
    static std::shared_ptr<TSTTestAttributes> attributesWithTestId(core::Value testId, std::string version);

    const core::Value& testId() const { return m_testId; }
    const std::string& version() const { return m_version; }
    std::string description() const override;

    TSTTestAttributes(core::Value testId, std::string version)
        : m_testId(std::move(testId)), m_version(std::move(version))
    {
    }

private:
    core::Value m_testId;
    std::string m_version;
};
