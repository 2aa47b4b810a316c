/*
 * Creates the shared attributes object for one test id and version, and formats both as readable
 * text.
 */
#include <TST/TSTTestAttributes.h>

#include <Core/Format.h>

std::shared_ptr<TSTTestAttributes> TSTTestAttributes::attributesWithTestId(core::Value testId, std::string version)
{
    return std::make_shared<TSTTestAttributes>(std::move(testId), std::move(version));
}

std::string TSTTestAttributes::description() const
{
    return core::format("<TSTTestAttributes %@ version %@>", m_testId, m_version);
}
