/*
 * Builds error values and formats them for people and for logs, filling in a generic sentence when
 * no description is given.
 */
#include <Core/Error.h>

namespace core {

std::shared_ptr<Error> Error::create(std::string domain, int64_t code, std::string description, Dictionary userInfo)
{
    return std::make_shared<Error>(std::move(domain), code, std::move(description), std::move(userInfo));
}

Error::Error(std::string domain, int64_t code, std::string description, Dictionary userInfo)
    : m_domain(std::move(domain)), m_code(code), m_description(std::move(description)), m_userInfo(std::move(userInfo))
{
    // Reads the members because the parameters have been moved from. Domain "disk" with code 5
    // gives "The operation couldn't be completed. (disk error 5.)".
    if (m_description.empty())
        m_description = "The operation couldn't be completed. (" + m_domain + " error " + std::to_string(m_code) + ".)";
}

std::string Error::description() const
{
    std::string out = "Error Domain=" + m_domain + " Code=" + std::to_string(m_code) + " \"" + m_description + "\"";
    if (!m_userInfo.empty())
        out += " UserInfo=" + m_userInfo.description();
    return out;
}

}
