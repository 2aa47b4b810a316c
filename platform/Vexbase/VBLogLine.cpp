#include <Vexbase/VBLogLine.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

size_t skipBlanks(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    return i;
}

int64_t leadingInteger(const std::string& s)
{
    size_t i = skipBlanks(s);
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    // Accumulate as a negative number so that the most negative value fits.
    int64_t value = 0;
    const int64_t min = std::numeric_limits<int64_t>::min();
    bool saturated = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        int digit = s[i] - '0';
        if (value < (min + digit) / 10) {
            saturated = true;
            break;
        }
        value = value * 10 - digit;
    }
    if (saturated)
        return negative ? min : std::numeric_limits<int64_t>::max();
    if (negative)
        return value;
    return value == min ? std::numeric_limits<int64_t>::max() : -value;
}

double leadingReal(const std::string& s)
{
    size_t start = skipBlanks(s);
    size_t i = start;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i, ++digits;
    }
    if (digits == 0)
        return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        if (j < s.size() && s[j] >= '0' && s[j] <= '9') {
            while (j < s.size() && s[j] >= '0' && s[j] <= '9')
                ++j;
            i = j;
        }
    }
    // Only the characters checked above reach strtod, so "nan", "inf" and hex text never do.
    std::string number = s.substr(start, i - start);
    double d = std::strtod(number.c_str(), nullptr);
    return std::isfinite(d) ? d : (d > 0 ? std::numeric_limits<double>::max() : -std::numeric_limits<double>::max());
}

}

std::shared_ptr<VBLogLine> VBLogLine::lineWithText(std::string_view text)
{
    auto record = VBGeneralLogFormat::parseLine(text);
    if (!record)
        return nullptr;
    return std::make_shared<VBLogLine>(std::move(*record));
}

VBLogLine::VBLogLine(VBGeneralLogFormat::Record record) : m_date(record.date), m_fields(std::move(record.fields))
{
    // A record always has its date and type; keep the accessors safe for a hand-built one.
    while (m_fields.size() < 2)
        m_fields.emplace_back();
}

std::optional<std::string> VBLogLine::bundleID() const
{
    auto id = nilableStringFromFieldAtIndex(kBundleIDField);
    if (id && id->empty())
        return std::nullopt;
    return id;
}

std::string VBLogLine::blankingStringFromFieldAtIndex(size_t index) const
{
    return index < m_fields.size() ? m_fields[index] : std::string();
}

std::optional<std::string> VBLogLine::nilableStringFromFieldAtIndex(size_t index) const
{
    if (index < m_fields.size())
        return m_fields[index];
    return std::nullopt;
}

int64_t VBLogLine::integerFromFieldAtIndex(size_t index) const
{
    return index < m_fields.size() ? leadingInteger(m_fields[index]) : 0;
}

int64_t VBLogLine::longLongFromFieldAtIndex(size_t index) const { return integerFromFieldAtIndex(index); }

double VBLogLine::doubleFromFieldAtIndex(size_t index) const
{
    return index < m_fields.size() ? leadingReal(m_fields[index]) : 0;
}

std::string VBLogLine::description() const
{
    std::string out;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (i)
            out += VBGeneralLogFormat::kDelimiter;
        out += VBGeneralLogFormat::escapeField(m_fields[i]);
    }
    return out;
}
