// platform/Vexbase/VBLogLine.h
#pragma once
#include <Core/Date.h>
#include <Vexbase/VBGeneralLogFormat.h>
#include <Vexbase/VBLogLineView.h>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One record of the general log (format in VBGeneralLogFormat.h). Fields are indexed from the date: field 0 is
// the date text, field 1 the type, field 2 the record's first own field.
//
// Numeric readers are lenient, as number text in logs is: leading blanks, an optional sign, then digits (and for
// reals a fraction and an exponent); they stop at the first other character and give 0 for a missing field or
// one without a number. Integers beyond the 64-bit range saturate.
class VBLogLine {
public:
    // The line, or an empty pointer when it is malformed.
    static std::shared_ptr<VBLogLine> lineWithText(std::string_view text);

    explicit VBLogLine(VBGeneralLogFormat::Record record);
    // A copy of a record read in place.
    explicit VBLogLine(const VBLogLineView& view);
    // The copying initializer: the same record, for a reader that adds its own accessors.
    VBLogLine(const VBLogLine& line) = default;
    static std::shared_ptr<VBLogLine> initWithLogLine(const VBLogLine& line)
    {
        return std::make_shared<VBLogLine>(line);
    }
    virtual ~VBLogLine() = default;

    const std::string& type() const { return m_fields[1]; }
    core::Date date() const { return m_date; }
    const std::vector<std::string>& fields() const { return m_fields; }
    // The bundle identifier of the app the record is about (field 5 of crash and stackdump records);
    // absent when the record has no such field or it is empty.
    std::optional<std::string> bundleID() const;

    std::string blankingStringFromFieldAtIndex(size_t index) const;                  // "" when missing
    std::optional<std::string> nilableStringFromFieldAtIndex(size_t index) const;   // absent when missing
    int64_t integerFromFieldAtIndex(size_t index) const;
    int64_t longLongFromFieldAtIndex(size_t index) const;
    double doubleFromFieldAtIndex(size_t index) const;

    std::string description() const;
    // The record as a view of this line's fields (valid while the line is).
    VBLogLineView view() const;

    static constexpr size_t kBundleIDField = 5;

private:
    core::Date m_date;
    std::vector<std::string> m_fields;
};
