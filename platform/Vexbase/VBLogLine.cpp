/*
 * Owns a log record as a date and a list of strings, so it outlives the text or view it was read
 * from. Both constructors pad the list to two fields, because `type` reads field 1 without a
 * check; the other readers test the index themselves.
 */
#include <Vexbase/VBLogLine.h>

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

VBLogLine::VBLogLine(const VBLogLineView& view)
    : m_date(view.date()), m_fields(view.fields().begin(), view.fields().end())
{
    // A view whose parse failed has no fields at all.
    while (m_fields.size() < 2)
        m_fields.emplace_back();
}

VBLogLineView VBLogLine::view() const
{
    VBLogLineView view;
    view.assign(m_date, m_fields);
    return view;
}

// Treats an empty field like a missing one, which the plain reader does not.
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

// Text after the number is ignored: "12ms" gives 12.
int64_t VBLogLine::integerFromFieldAtIndex(size_t index) const
{
    return index < m_fields.size() ? VBLogLineView::leadingInteger(m_fields[index]) : 0;
}

int64_t VBLogLine::longLongFromFieldAtIndex(size_t index) const { return integerFromFieldAtIndex(index); }

double VBLogLine::doubleFromFieldAtIndex(size_t index) const
{
    return index < m_fields.size() ? VBLogLineView::leadingReal(m_fields[index]) : 0;
}

// Each field is escaped before joining, so a delimiter inside a field is not taken for a boundary
// when the text is parsed again.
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
