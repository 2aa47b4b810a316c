/*
 * Splits a log line into fields without copying it where possible, and reads numbers leniently
 * from field text. `parse` leaves a plain field as a view into the line; one that needs unescaping
 * or UTF-8 repair is written to the view's own storage. Those fields are pointed at the storage
 * only after the last one is written, since growth may move it.
 */
#include <Vexbase/VBLogLineView.h>

#include <Core/Utf8.h>
#include <Vexbase/VBDateText.h>
#include <Vexbase/VBGeneralLogFormat.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

size_t skipBlanks(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    return i;
}

}

int64_t VBLogLineView::leadingInteger(std::string_view s)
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
        // Tests before multiplying, so the step itself cannot overflow. At -922337203685477580 a
        // digit 8 still fits and gives exactly the minimum; with a 9 the limit becomes
        // -922337203685477579 and the value saturates.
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
    // Only the minimum has no positive counterpart: "9223372036854775808" ends here and gives the
    // maximum.
    return value == min ? std::numeric_limits<int64_t>::max() : -value;
}

double VBLogLineView::leadingReal(std::string_view s)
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
    // Digits on either side of the point count, so ".5" and "5." are numbers, while "-" and "."
    // give 0.
    if (digits == 0)
        return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        // An exponent is taken only if a digit follows: "2e" reads as 2, and "1.5e+3x" as 1500.
        if (j < s.size() && s[j] >= '0' && s[j] <= '9') {
            while (j < s.size() && s[j] >= '0' && s[j] <= '9')
                ++j;
            i = j;
        }
    }
    // Only the characters checked above reach strtod, so "nan", "inf" and hex text never do.
    std::string number(s.substr(start, i - start));
    double d = std::strtod(number.c_str(), nullptr);
    // Text such as "1e999" overflows to infinity and is brought back to the largest finite value
    // of its sign.
    return std::isfinite(d) ? d : (d > 0 ? std::numeric_limits<double>::max() : -std::numeric_limits<double>::max());
}

void VBLogLineView::rewrite(size_t index, std::string_view text)
{
    // Records an offset, not a pointer, because the append may reallocate the storage.
    m_rewritten.push_back({index, m_storage.size(), text.size()});
    m_storage.append(text);
    m_fields[index] = std::string_view();   // set once m_storage stops growing
}

// A failed parse leaves no fields, but the date keeps its earlier value. Each call also ends the
// life of fields rewritten by the previous one.
bool VBLogLineView::parse(std::string_view line)
{
    m_fields.clear();
    m_storage.clear();
    m_rewritten.clear();
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.empty() || line.size() > VBGeneralLogFormat::kMaxLineLength)
        return false;
    // Fields go into results that cross processes as text: whatever bytes the log holds, they are UTF-8. Most
    // lines are plain ASCII without escapes, and their fields are taken as they stand.
    const bool ascii = core::Utf8::isAscii(line);
    const bool escapes = std::memchr(line.data(), VBGeneralLogFormat::kEscape, line.size()) != nullptr;
    size_t start = 0;
    for (;;) {
        size_t end;
        if (escapes) {
            end = VBGeneralLogFormat::fieldEnd(line, start);
            if (end > line.size()) {
                m_fields.clear();
                return false;   // an escape at the very end
            }
        } else {
            const void* bar = std::memchr(line.data() + start, VBGeneralLogFormat::kDelimiter, line.size() - start);
            // With no delimiter left the field runs to the end of the line, so a line ending in a
            // delimiter gets a last, empty field.
            end = bar ? static_cast<size_t>(static_cast<const char*>(bar) - line.data()) : line.size();
        }
        std::string_view raw = line.substr(start, end - start);
        m_fields.push_back(raw);
        if (escapes && raw.find(VBGeneralLogFormat::kEscape) != std::string_view::npos) {
            m_scratch.clear();
            if (!VBGeneralLogFormat::unescapeInto(raw, m_scratch)) {
                m_fields.clear();
                return false;
            }
            // Repaired after unescaping, so that the check covers the bytes the field finally
            // holds.
            core::Utf8::repair(m_scratch);
            rewrite(m_fields.size() - 1, m_scratch);
        } else if (!ascii && !core::Utf8::isValid(raw)) {
            rewrite(m_fields.size() - 1, core::Utf8::repaired(raw));
        }
        if (end == line.size())
            break;
        start = end + 1;
    }
    for (const auto& field : m_rewritten)
        m_fields[field.index] = std::string_view(m_storage).substr(field.offset, field.size);
    // A record needs a date that parses and a type that is not empty; the date text is not parsed
    // when the type is missing.
    auto date = m_fields.size() >= 2 && !m_fields[1].empty() ? VBDateText::parse(m_fields[0]) : std::nullopt;
    if (!date) {
        m_fields.clear();
        return false;
    }
    m_date = *date;
    return true;
}

// Nothing is copied into storage here: every view points into the caller's strings.
void VBLogLineView::assign(core::Date date, const std::vector<std::string>& fields)
{
    m_date = date;
    m_fields.assign(fields.begin(), fields.end());
    m_storage.clear();
    m_rewritten.clear();
}
