#include <Testery/Diagnostic-4282/DASystemStabilityLog.h>

#include <Core/Json.h>
#include <Services/ApplicationRegistry.h>
#include <Vexbase/VBDateFormatter.h>
#include <Vexbase/VBTextFile.h>

namespace {

bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Line 1 of a report is small; a larger one is not a report header.
constexpr size_t kMaxHeaderBytes = 64 * 1024;
constexpr core::DecodeLimits kHeaderLimits{kMaxHeaderBytes, 16};

}

const std::set<std::string>& DASystemStabilityLog::parseableLogTypes()
{
    // Kept as text because readHeader looks the type up after turning a numeric 109 into "109".
    static const std::set<std::string> types = {"109", "110", "185", "210", "288", "298", "301"};
    return types;
}

std::string DASystemStabilityLog::stringWithoutWhiteSpace(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Spaces leave in pairs, so an odd run keeps one and an even run none: three spaces
        // between a and b give "a b", two give "ab".
        if (text[i] == ' ' && i + 1 < text.size() && text[i + 1] == ' ') {
            ++i;   // the pair goes
            continue;
        }
        out.push_back(text[i]);
    }
    return std::string(trimmed(out));
}

std::optional<std::string> DASystemStabilityLog::shortenedVersionString(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    std::string version(trimmed(*text));
    while (endsWith(version, ".0"))
        version.resize(version.size() - 2);
    return version;
}

DAApplicationVersion DASystemStabilityLog::versionStringByRemovingSurplusInformation(std::string_view text)
{
    DAApplicationVersion version;
    size_t position = 0;
    while (position < text.size() && isSpace(text[position]))
        ++position;
    size_t open = text.find('(', position);
    size_t end = open == std::string_view::npos ? text.size() : open;
    // Text that starts with the parenthesis, such as "(34)", leaves both versions absent.
    // Otherwise the part before it is the bundle version and the part inside the short one: "1.2.0
    // (34)" gives "1.2" and "34".
    if (end > position) {
        version.bundleVersion = shortenedVersionString(std::string(text.substr(position, end - position)));
        if (open != std::string_view::npos) {
            size_t inner = open + 1;
            while (inner < text.size() && isSpace(text[inner]))
                ++inner;
            size_t close = text.find(')', inner);
            // A missing closing parenthesis is tolerated: "3 (7" still yields the short version
            // "7".
            size_t innerEnd = close == std::string_view::npos ? text.size() : close;
            if (innerEnd > inner)
                version.shortVersion = shortenedVersionString(std::string(text.substr(inner, innerEnd - inner)));
        }
    }
    return version;
}

bool DASystemStabilityLog::meetsRelevanceCriteriaForVersion(const std::string& versionText) const
{
    if (!m_bundleID)
        return true;
    auto app = services::ApplicationRegistry::shared()->applicationRecordForBundleIdentifier(*m_bundleID);
    if (!app || !app->installed)
        return false;
    DAApplicationVersion installed;
    installed.shortVersion = shortenedVersionString(app->shortVersionString);
    installed.bundleVersion = shortenedVersionString(app->bundleVersion);
    // Both sides went through the same shortening, so "1.2.0" matches "1.2". The report is the
    // receiver, so a version text without a parenthesised part matches no installed app.
    return versionStringByRemovingSurplusInformation(versionText).isEqual(installed);
}

bool DASystemStabilityLog::readHeader(std::string_view line, bool& readable)
{
    core::ErrorPtr error;
    // The size is tested first, so an oversized line never reaches the parser.
    core::Value header = line.size() > kMaxHeaderBytes ? core::Value() : core::Json::parse(line, &error, kHeaderLimits);
    const core::Dictionary* dictionary = error ? nullptr : header.ifDictionary();
    if (!dictionary) {
        readable = false;
        return false;
    }
    if (const core::Value* id = dictionary->find("bundleID"); id && id->isString())
        m_bundleID = *id->ifString();
    const core::Value* type = dictionary->find("report_type");
    if (type && (type->isString() || type->isInteger()))
        m_reportType = type->stringValue();
    if (!m_reportType || !parseableLogTypes().count(*m_reportType)) {
        readable = false;
        return false;
    }
    // Other types need no version match and stop here, so they carry no crash time or exception
    // codes.
    if (*m_reportType != "109") {
        m_satisfiesVersion = true;
        return false;
    }
    return true;
}

bool DASystemStabilityLog::readLine(std::string_view line, size_t number, bool& readable)
{
    // Tested before the line number: a file whose first line begins "Thread" ends with no report
    // type, which initWithLogPath rejects.
    if (line.substr(0, 6) == "Thread")
        return false;
    if (number == 1)
        return readHeader(line, readable);
    // The split is at the first colon, so the colons inside a time of day stay in the value.
    size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon + 1 == line.size())
        return true;
    std::string_view key = line.substr(0, colon);
    std::string value = stringWithoutWhiteSpace(line.substr(colon + 1));
    if (key == "Date/Time") {
        auto format = VBDateFormatter::sharedFormatter()->formatterWithType(VBDateFormat::kCrashReportDate);
        m_crashTime = format ? format->dateFromString(value) : std::nullopt;
    } else if (key == "Exception Codes") {
        // A repeated line replaces the earlier codes instead of adding to them.
        m_exceptionCodes.clear();
        size_t start = 0;
        while (true) {
            // For "0x1, 0x2" the separator is at 3, so "0x1" is stored and the search resumes at
            // 5; the remainder "0x2" is the last entry.
            size_t comma = value.find(", ", start);
            m_exceptionCodes.push_back(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos)
                break;
            start = comma + 2;
        }
    } else if (key == "Version") {
        // Without such a line the flag keeps its initial false, and a type "109" report does not
        // qualify.
        m_satisfiesVersion = meetsRelevanceCriteriaForVersion(value);
    }
    return true;
}

std::shared_ptr<DASystemStabilityLog> DASystemStabilityLog::initWithLogPath(const std::string& path)
{
    if (!endsWith(path, "orc") || endsWith(path, "orc.synced"))
        return nullptr;
    auto log = std::make_shared<DASystemStabilityLog>(path);
    bool readable = true;
    bool opened = VBTextFile::initWithFilePath(path).enumerateUsingBlock(
        [&](std::string_view line, VBTextFile::Control& control, size_t number) {
            // Both endings stop the file here, but only a cleared readable makes the result empty.
            if (!log->readLine(line, number, readable) || !readable)
                control.end();
        });
    // A file that cannot be opened, or is empty, is no report.
    if (!opened || !log->m_reportType)
        readable = false;
    return readable ? log : nullptr;
}
