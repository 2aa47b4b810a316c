// platform/Vexkit/VKResult.h
#pragma once
#include <Core/Object.h>
#include <Core/Value.h>
#include <Core/WireBytes.h>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// What a test reports: its status code, a data dictionary and result files (paths the app can read).
// A test may write it from any thread. A result whose status code was never set is not a result: the host
// then completes the test with an error, so that a test that stored nothing never reads as passed.
class VKResult : public core::Object {
public:
    static std::shared_ptr<VKResult> create() { return std::make_shared<VKResult>(); }

    std::optional<int64_t> statusCode() const;
    void setStatusCode(std::optional<int64_t> code);
    core::Dictionary data() const;
    void setData(core::Dictionary data);
    // The data dictionary in its wire encoding, for a result too large to build as values first (a long log's
    // records, written as they are read). data() decodes it when asked; wire() passes it on as it is.
    void setEncodedData(core::WireBytes data);
    std::vector<std::string> files() const;
    void setFiles(std::vector<std::string> files);

    // As one value, for the wire: {"statusCode": integer or null, "data": dictionary, "files": [strings]}.
    core::Value encoded() const;
    // The same in its wire encoding.
    core::WireBytes wire() const;
    // Nothing when the value is not of that shape (it comes from another process).
    static std::shared_ptr<VKResult> decode(const core::Value& value);

    std::string description() const override;

private:
    const core::Dictionary& dataLocked() const;   // under m_mutex

    mutable std::mutex m_mutex;
    std::optional<int64_t> m_statusCode;
    mutable core::Dictionary m_data;   // decoded from m_encodedData when that is set and asked for
    core::WireBytes m_encodedData;
    mutable bool m_dataDecoded = true;
    std::vector<std::string> m_files;
};
