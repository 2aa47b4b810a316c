// platform/Vexbase/VBDateFormatter.h
#pragma once
#include <Vexbase/VBDateFormat.h>
#include <memory>

// The process's date formatters, one per type (see VBDateFormat). Formats are immutable and shared, so
// any thread may use them.
class VBDateFormatter {
public:
    static std::shared_ptr<VBDateFormatter> sharedFormatter();

    // The format of that type, or an empty pointer for a type the library does not have.
    std::shared_ptr<const VBDateFormat> formatterWithType(int type) const;

    VBDateFormatter();

private:
    std::shared_ptr<const VBDateFormat> m_resultDate;
    std::shared_ptr<const VBDateFormat> m_crashReportDate;
};
