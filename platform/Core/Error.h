// platform/Core/Error.h
#pragma once
#include <Core/Object.h>
#include <Core/Value.h>
#include <cstdint>
#include <memory>
#include <string>

namespace core {

// An error: a domain, an integer code, a description and user info. Shared and immutable.
class Error : public Object {
public:
    static std::shared_ptr<Error> create(std::string domain, int64_t code, std::string description = {},
                                         Dictionary userInfo = {});
    Error(std::string domain, int64_t code, std::string description, Dictionary userInfo);

    const std::string& domain() const { return m_domain; }
    int64_t code() const { return m_code; }
    const std::string& localizedDescription() const { return m_description; }
    const Dictionary& userInfo() const { return m_userInfo; }
    std::string description() const override;   // "Error Domain=D Code=C \"text\""

private:
    std::string m_domain;
    int64_t m_code;
    std::string m_description;
    Dictionary m_userInfo;
};

using ErrorPtr = std::shared_ptr<const Error>;

}
