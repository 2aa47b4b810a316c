#include <Vexbase/VBGeneralLogFormat.h>

#include <Core/Utf8.h>
#include <Vexbase/VBDateText.h>
#include <algorithm>
#include <cstring>

namespace {

// Appends the unescaped text of raw to out; false for a bad escape.
bool unescapeInto(std::string_view raw, std::string& out)
{
    size_t escape = raw.find(VBGeneralLogFormat::kEscape);
    if (escape == std::string_view::npos) {
        out.append(raw);   // the common case: nothing to undo
        return true;
    }
    out.append(raw.substr(0, escape));
    for (size_t i = escape; i < raw.size(); ++i) {
        char c = raw[i];
        if (c != VBGeneralLogFormat::kEscape) {
            out += c;
            continue;
        }
        if (++i == raw.size())
            return false;
        switch (raw[i]) {
        case '\\': out += '\\'; break;
        case '|': out += '|'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: return false;
        }
    }
    return true;
}

// The end of the field that starts at `from` (the position of its delimiter or the line's end).
size_t fieldEnd(std::string_view line, size_t from)
{
    size_t i = from;
    while (i < line.size()) {
        char c = line[i];
        if (c == VBGeneralLogFormat::kDelimiter)
            return i;
        i += c == VBGeneralLogFormat::kEscape ? 2 : 1;
    }
    return line.size();
}

}

std::optional<VBGeneralLogFormat::Record> VBGeneralLogFormat::parseLine(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.empty() || line.size() > kMaxLineLength)
        return std::nullopt;
    Record record;
    record.fields.reserve(static_cast<size_t>(std::count(line.begin(), line.end(), kDelimiter)) + 1);
    size_t start = 0;
    for (;;) {
        size_t end = fieldEnd(line, start);
        if (end > line.size())
            return std::nullopt;   // an escape at the very end
        std::string field;
        if (!unescapeInto(line.substr(start, end - start), field))
            return std::nullopt;
        // Fields go into results that cross processes as text: whatever bytes the log holds, they are UTF-8.
        core::Utf8::repair(field);
        record.fields.push_back(std::move(field));
        if (end == line.size())
            break;
        start = end + 1;
    }
    if (record.fields.size() < 2 || record.fields[1].empty())
        return std::nullopt;
    auto date = VBDateText::parse(record.fields[0]);
    if (!date)
        return std::nullopt;
    record.date = *date;
    return record;
}

std::optional<std::string_view> VBGeneralLogFormat::typeOfLine(std::string_view line, std::string& scratch)
{
    const char* bar = static_cast<const char*>(std::memchr(line.data(), kDelimiter, line.size()));
    if (!bar)
        return std::nullopt;
    size_t start = static_cast<size_t>(bar - line.data()) + 1;
    size_t end = fieldEnd(line, start);
    if (end > line.size())
        return std::nullopt;
    std::string_view raw = line.substr(start, end - start);
    if (!raw.empty() && raw.back() == '\r' && end == line.size())
        raw.remove_suffix(1);
    if (raw.find(kEscape) == std::string_view::npos)
        return raw;
    scratch.clear();
    if (!unescapeInto(raw, scratch))
        return std::nullopt;
    return std::string_view(scratch);
}

std::string VBGeneralLogFormat::escapeField(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '|': out += "\\|"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

std::optional<std::string> VBGeneralLogFormat::formatLine(core::Date date, std::string_view type,
                                                          const std::vector<std::string>& fields)
{
    auto dateText = VBDateText::formatPrecise(date);
    if (!dateText || type.empty())
        return std::nullopt;
    std::string line = *dateText;
    line += kDelimiter;
    line += escapeField(type);
    for (const auto& field : fields) {
        line += kDelimiter;
        line += escapeField(field);
    }
    line += '\n';
    return line;
}
