/*
 * Makes both formats once, in the constructor, and hands out the same objects on every request.
 */
#include <Vexbase/VBDateFormatter.h>

VBDateFormatter::VBDateFormatter()
    : m_resultDate(std::make_shared<VBDateFormat>(VBDateFormat::kResultDate))
    , m_crashReportDate(std::make_shared<VBDateFormat>(VBDateFormat::kCrashReportDate))
{
}

std::shared_ptr<VBDateFormatter> VBDateFormatter::sharedFormatter()
{
    // Initialised on first use, once even if several threads arrive together; the static keeps the
    // formatter alive between callers.
    static const auto shared = std::make_shared<VBDateFormatter>();
    return shared;
}

std::shared_ptr<const VBDateFormat> VBDateFormatter::formatterWithType(int type) const
{
    switch (type) {
    case VBDateFormat::kResultDate: return m_resultDate;
    case VBDateFormat::kCrashReportDate: return m_crashReportDate;
    default: return nullptr;
    }
}
