/*
 * Turns chosen records of the general log into a result dictionary whose "entries" array holds a
 * timestamp, a type and type-dependent fields for each record. start has the collector hand over
 * one line at a time and writes each entry straight into wire encoding, while _processEntry picks
 * the writer for the record's type. A writer may decline a line, and start then cuts the
 * half-written entry off again. Setup has to come before start, since without inputs no process
 * counts as being of interest. The kill counters are shared between start, which resets and
 * reports them, and the reaper methods, which raise them.
 */
#include <Testery/Diagnostic-2386/UncleanShutdownHistoryController.h>

#include <Testery/Common/DALogAnalysisController.h>
#include <Vexbase/DiagnosticLogHandle.h>
#include <Vexbase/VBDateFormatter.h>
#include <Vexbase/VBGeneralLogCollector.h>
#include <algorithm>

namespace {

// Calls `part` with each part of `text` split at `separator` (an empty text gives one empty part).
template <typename Part>
void forEachPart(std::string_view text, char separator, Part&& part)
{
    // The last part has no separator after it: find gives npos, and substr(0, npos) takes all that
    // remains. So "a;;b" gives "a", "" and "b", and "a;" gives "a" and "".
    for (;;) {
        size_t end = text.find(separator);
        part(text.substr(0, end));
        if (end == std::string_view::npos)
            return;
        text.remove_prefix(end + 1);
    }
}

// A field split at `separator` as an array of strings; an empty field gives an empty array.
void writeSplitField(std::string_view text, char separator, core::WireWriter& out)
{
    // Needed because forEachPart calls back once even for an empty text, which would not match a
    // head of zero.
    if (text.empty()) {
        out.arrayHead(0);
        return;
    }
    // The head comes before the elements, so their number is worked out first: "1;2;3" has two
    // separators and gets a head of 3, just as many strings as forEachPart delivers.
    out.arrayHead(static_cast<size_t>(std::count(text.begin(), text.end(), separator)) + 1);
    forEachPart(text, separator, [&](std::string_view part) { out.string(part); });
}

// Keeps a missing piece (null) apart from one that is present but empty (an empty string).
void writeOptional(const std::optional<std::string_view>& text, core::WireWriter& out)
{
    if (text)
        out.string(*text);
    else
        out.null();
}

core::Value valueOf(const std::optional<std::string_view>& text)
{
    return text ? core::Value(*text) : core::Value::null();
}

}

void UncleanShutdownHistoryController::setupWithInputs(std::shared_ptr<VKDiagnosticInputs> inputs,
                                                       std::shared_ptr<VKResponder>)
{
    // The cast gives null for absent inputs as well as for inputs of another class, and both then
    // get the defaults.
    m_inputs = std::dynamic_pointer_cast<UncleanShutdownHistoryInputs>(inputs);
    if (!m_inputs)
        m_inputs = std::make_shared<UncleanShutdownHistoryInputs>();   // every type and process
}

bool UncleanShutdownHistoryController::isProcessOfInterest(std::string_view name) const
{
    if (!m_inputs)
        return false;
    // Asked for every killed process of a long log: the names are few and short, compared byte by byte.
    const auto& names = m_inputs->processNames();
    // The sizes are compared first, so std::equal never reads past the end of name. The match is
    // exact, including case.
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) {
        return n.size() == name.size() && std::equal(n.begin(), n.end(), name.begin());
    });
}

// Runs the streaming overload into a writer of its own and decodes the bytes, so both overloads
// give the same fields.
std::optional<core::Dictionary> UncleanShutdownHistoryController::_processEntry(const VBLogLine& line) const
{
    core::WireWriter fields;
    if (!_processEntry(line.view(), fields))
        return std::nullopt;
    core::Value value = fields.finish().decode(nullptr);
    return value.ifDictionary() ? std::optional(*value.ifDictionary()) : std::nullopt;
}

// On true exactly one dictionary has been written to fields; on false nothing has. A new writer
// must decide whether to decline before its first write. Types without a writer are declined too.
bool UncleanShutdownHistoryController::_processEntry(const VBLogLineView& line, core::WireWriter& fields) const
{
    std::string_view type = line.type();
    if (type == "109")
        return _processCrashEntry(line, fields);
    if (type == "110")
        return _processLegacyPanicEntry(line, fields);
    if (type == "115")
        return _processPMUEntry(line, fields);
    if (type == "210")
        return _processPanicEntry(line, fields);
    if (type == "288")
        return _processStackdumpEntry(line, fields);
    if (type == "298")
        return _processReaperEntry(line, fields);
    return false;
}

bool UncleanShutdownHistoryController::_processCrashEntry(const VBLogLineView& line, core::WireWriter& fields) const
{
    std::string_view process = line.blankingStringFromFieldAtIndex(4);
    if (!isProcessOfInterest(process))
        return false;
    fields.dictionaryHead(3);
    fields.key("processName");
    fields.string(process);
    fields.key("bundleId");
    fields.string(line.blankingStringFromFieldAtIndex(5));
    fields.key("description");
    fields.string(line.blankingStringFromFieldAtIndex(6));
    return true;
}

// The empty dictionary is still required: the caller has already written the "fields" key and
// needs a value for it. The record is reported by its timestamp and type alone.
bool UncleanShutdownHistoryController::_processLegacyPanicEntry(const VBLogLineView&, core::WireWriter& fields) const
{
    fields.dictionaryHead(0);
    return true;
}

bool UncleanShutdownHistoryController::_processPanicEntry(const VBLogLineView&, core::WireWriter& fields) const
{
    fields.dictionaryHead(0);
    return true;
}

bool UncleanShutdownHistoryController::_processPMUEntry(const VBLogLineView& line, core::WireWriter& fields) const
{
    auto int32At = [&](size_t index) { return static_cast<int32_t>(line.integerFromFieldAtIndex(index)); };
    // The head's number must equal the pairs written below it; change both together when adding a
    // key.
    fields.dictionaryHead(5);
    fields.key("resetCount");
    fields.integer(int32At(3));
    fields.key("failCount");
    fields.integer(int32At(4));
    fields.key("bootStage");
    fields.integer(int32At(5));
    fields.key("bootApp");
    fields.integer(int32At(6));
    fields.key("bootFaults");
    writeSplitField(line.blankingStringFromFieldAtIndex(7), ';', fields);
    return true;
}

bool UncleanShutdownHistoryController::_processStackdumpEntry(const VBLogLineView& line, core::WireWriter& fields) const
{
    std::string_view process = line.blankingStringFromFieldAtIndex(4);
    if (!isProcessOfInterest(process))
        return false;
    fields.dictionaryHead(4);
    fields.key("userAppName");
    fields.string(process);
    fields.key("bundleId");
    fields.string(line.blankingStringFromFieldAtIndex(5));
    fields.key("reason");
    fields.string(line.blankingStringFromFieldAtIndex(6));
    fields.key("exceptionCodes");
    writeSplitField(line.blankingStringFromFieldAtIndex(7), ';', fields);
    return true;
}

std::optional<UncleanShutdownHistoryController::KilledProcess>
UncleanShutdownHistoryController::_processReaperKilledProcessString(std::string_view part) const
{
    KilledProcess killed;
    size_t piece = 0;
    // Pieces are taken by position and those after the third are ignored. "a+b" gives process a,
    // state b and no reason, which is reported as null, while "a+b+" gives an empty reason.
    forEachPart(part, '+', [&](std::string_view text) {
        if (piece == 0)
            killed.processName = text;
        else if (piece == 1)
            killed.state = text;
        else if (piece == 2)
            killed.reason = text;
        ++piece;
    });
    // A long log lists many thousands of kills: those of other processes are only counted, and of those of
    // the processes followed the first kMaxKilledProcessLines are written, the rest counted; start tells both
    // counts once at the end. The log must not outgrow the watch's small disk.
    if (!isProcessOfInterest(killed.processName)) {
        ++m_otherKilledProcesses;
        return std::nullopt;
    }
    // Counted before the comparison and also beyond the limit, so that start can subtract the
    // limit to get the unwritten rest. The limit affects the log only: the kill is returned for
    // the result either way.
    if (++m_killedProcessLines <= kMaxKilledProcessLines)
        DiagnosticLogHandleForCategory(DiagnosticLogCategoryTests)
            .log("killed process: %@, %@, %@", core::Value(killed.processName), valueOf(killed.state),
                 valueOf(killed.reason));
    return killed;
}

bool UncleanShutdownHistoryController::_processReaperEntry(const VBLogLineView& line, core::WireWriter& fields) const
{
    std::string_view largest = line.blankingStringFromFieldAtIndex(3);
    // The kills are gathered here first because the array head needs their number, known only
    // after filtering. The member is reused from record to record, so it must be emptied each
    // time.
    m_killed.clear();
    forEachPart(line.blankingStringFromFieldAtIndex(4), ';', [&](std::string_view part) {
        if (auto killed = _processReaperKilledProcessString(part))
            m_killed.push_back(*killed);
    });
    fields.dictionaryHead(3);
    fields.key("largestActiveProcessName");
    // Unlike a crash or stackdump record, a reaper record is kept when its process is not of
    // interest; only the name is replaced by null, and the kill list may be empty.
    if (isProcessOfInterest(largest))
        fields.string(largest);
    else
        fields.null();
    fields.key("totalWiredBytes");
    fields.integer(line.longLongFromFieldAtIndex(5));
    fields.key("killedProcesses");
    fields.arrayHead(m_killed.size());
    for (const auto& killed : m_killed) {
        fields.dictionaryHead(3);
        fields.key("processName");
        fields.string(killed.processName);
        fields.key("state");
        writeOptional(killed.state, fields);
        fields.key("reason");
        writeOptional(killed.reason, fields);
    }
    return true;
}

void UncleanShutdownHistoryController::start()
{
    // Reset here so that a second start does not add to the first one's counts.
    m_otherKilledProcesses = 0;
    m_killedProcessLines = 0;
    // The entries in their wire encoding, one after the other; the array's head (its count) goes before them
    // at the end.
    core::WireWriter entries;
    size_t entryCount = 0;
    std::string timestamp;
    const auto& types = m_inputs ? m_inputs->logTypesIds() : UncleanShutdownHistoryInputs::_logTypesWhitelist();
    auto collector = VBGeneralLogCollector::initWithLogIDs(std::vector<std::string>(types.begin(), types.end()));
    auto format = VBDateFormatter::sharedFormatter()->formatterWithType(VBDateFormat::kResultDate);
    collector->enumerateRecordsWithBlock([&](const VBLogLineView& line) {
        // True is returned only here, to end the enumeration early; the false returns below go on
        // to the next line, whether this one was added or skipped.
        if (isCancelled())
            return true;
        // The formatter appends, and the string is shared by all lines to save allocations. A line
        // whose date cannot be formatted is skipped before anything is written for it.
        timestamp.clear();
        if (!format || !format->appendStringFromDate(line.date(), timestamp))
            return false;
        // Remembers where this entry begins, since its head and first keys are written before
        // _processEntry can decline. Truncating to this size removes them and leaves the earlier
        // entries whole.
        const size_t start = entries.size();
        entries.dictionaryHead(3);
        entries.key("timestamp");
        entries.string(timestamp);
        entries.key("type");
        entries.string(line.type());
        entries.key("fields");
        if (!_processEntry(line, entries)) {
            entries.truncate(start);
            return false;
        }
        ++entryCount;
        return false;
    });
    // Both totals are logged before the cancellation check, so a cancelled run still tells what it
    // counted up to then.
    if (m_killedProcessLines > kMaxKilledProcessLines)
        DiagnosticLogHandleForCategory(DiagnosticLogCategoryTests)
            .log("killed processes not written one by one: %llu",
                 static_cast<unsigned long long>(m_killedProcessLines - kMaxKilledProcessLines));
    if (m_otherKilledProcesses > 0)
        DiagnosticLogHandleForCategory(DiagnosticLogCategoryTests)
            .log("killed processes of other processes: %llu", static_cast<unsigned long long>(m_otherKilledProcesses));
    // A cancelled run sets neither data nor status here, and the collector is not asked whether
    // the log was readable.
    if (!isCancelled() && !DALogAnalysisController::failWhenUnreadable(*this, *collector)) {
        core::WireWriter data;
        data.dictionaryHead(1);
        data.key("entries");
        data.arrayHead(entryCount);
        // The finished entries are appended as raw bytes and become the array's elements, so
        // entryCount must be exactly the number of entries kept, not of lines seen.
        data.append(entries.finish());
        result()->setEncodedData(data.finish());
        result()->setStatusCode(0);
    }
    // Reached on every path, cancelled or unreadable included, and last, so that the result is in
    // place before the check counts as finished.
    setFinished(true);
}
