/*
 * Converts between log lines and their fields, escaping on the way out and unescaping on the way
 * in. parseLine leaves the splitting to VBLogLineView and copies the result, while typeOfLine
 * finds the second field by itself with fieldEnd and unescapeInto. unescapeInto undoes what
 * escapeField does, so delimiters and line breaks inside a field survive a trip through formatLine
 * and parseLine.
 */
#include <Vexbase/VBGeneralLogFormat.h>

#include <Vexbase/VBDateText.h>
#include <Vexbase/VBLogLineView.h>
#include <algorithm>
#include <cstring>

// Adds to out without clearing it, and can leave part of the text there when it returns false.
bool VBGeneralLogFormat::unescapeInto(std::string_view raw, std::string& out)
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
        // Steps to the character after the backslash; a backslash with nothing after it is
        // malformed.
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

size_t VBGeneralLogFormat::fieldEnd(std::string_view line, size_t from)
{
    size_t i = from;
    while (i < line.size()) {
        char c = line[i];
        if (c == VBGeneralLogFormat::kDelimiter)
            return i;
        // An escaped character is stepped over with its backslash: in a\|b|c, scanning from 0
        // passes the bar at 2 and stops at the one at 4.
        i += c == VBGeneralLogFormat::kEscape ? 2 : 1;
    }
    return line.size();
}

std::optional<VBGeneralLogFormat::Record> VBGeneralLogFormat::parseLine(std::string_view line)
{
    VBLogLineView view;
    if (!view.parse(line))
        return std::nullopt;
    Record record;
    record.date = view.date();
    // Copied into strings, so the record does not depend on the view, which ends with this call.
    record.fields.assign(view.fields().begin(), view.fields().end());
    return record;
}

// The result points into line, or into scratch when the type has escapes, so both must stay
// unchanged while it is used. The date is not checked, and an empty type comes back as an empty
// view, not as nothing.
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
    // A "\r" is part of the line ending only when the type is the last field; before a delimiter
    // it is text.
    if (!raw.empty() && raw.back() == '\r' && end == line.size())
        raw.remove_suffix(1);
    if (raw.find(kEscape) == std::string_view::npos)
        return raw;
    scratch.clear();
    if (!unescapeInto(raw, scratch))
        return std::nullopt;
    return std::string_view(scratch);
}

// Each character with a meaning in the format becomes a pair, so the text \| is written as \\\|
// and a field can never end its record early.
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
