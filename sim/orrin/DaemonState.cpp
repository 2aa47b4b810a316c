/*
 * Loads the daemon's last state record and answers questions about it. `readLast` hands the file's
 * text to `fromJson`, which takes only a JSON object with a phase; the getters then look their
 * keys up in the kept record on each call. A key that is missing or of another type gives a
 * neutral answer, not an error.
 */
#include <sim/orrin/DaemonState.h>

#include <Core/Json.h>
#include <Core/WatchFileSystem.h>

namespace orrin {

namespace {

// 4 MiB, the limit for reading the file as well as for parsing it.
constexpr size_t kMaxStateBytes = 4u << 20;

}

std::optional<DaemonState> DaemonState::readLast()
{
    auto text = core::WatchFileSystem::readFile(kStateFile, nullptr, kMaxStateBytes);
    if (!text)
        return std::nullopt;
    return fromJson(*text);
}

std::optional<DaemonState> DaemonState::fromJson(const std::string& text)
{
    core::ErrorPtr error;
    core::Value value = core::Json::parse(text, &error, {.maxBytes = kMaxStateBytes, .maxDepth = 64});
    const core::Dictionary* record = value.ifDictionary();
    // Only the key's presence counts here: a phase that is no integer passes and later reads as 0.
    if (error || !record || !record->contains("phase"))
        return std::nullopt;
    return DaemonState(*record);
}

int64_t DaemonState::phase() const
{
    const core::Value* v = m_record.find("phase");
    return v && v->ifInteger() ? *v->ifInteger() : 0;
}

std::string DaemonState::phaseName() const
{
    const core::Value* v = m_record.find("phaseName");
    return v && v->ifString() ? *v->ifString() : "phase " + std::to_string(phase());
}

std::string DaemonState::suiteName() const
{
    const core::Value* v = m_record.find("suiteName");
    return v && v->ifString() ? *v->ifString() : std::string();
}

std::optional<double> DaemonState::progress() const
{
    const core::Value* v = m_record.find("progress");
    // A whole number such as 1 or -1 may be stored as an integer, so both kinds are taken.
    if (!v || !(v->isInteger() || v->isReal()))
        return std::nullopt;
    return v->doubleValue();
}

size_t DaemonState::historyCount() const
{
    const core::Value* v = m_record.find("history");
    return v && v->ifArray() ? v->ifArray()->size() : 0;
}

std::vector<int64_t> DaemonState::errorCodes() const
{
    std::vector<int64_t> codes;
    const core::Value* v = m_record.find("errors");
    if (!v || !v->ifArray())
        return codes;
    for (const auto& e : *v->ifArray()) {
        const core::Dictionary* d = e.ifDictionary();
        if (!d)
            continue;
        const core::Value* domain = d->find("domain");
        const core::Value* code = d->find("code");
        // Codes of other domains are left out, so a foreign code 1 can't make `endedWithError`
        // true.
        if (domain && domain->ifString() && *domain->ifString() == kErrorDomain && code && code->ifInteger())
            codes.push_back(*code->ifInteger());
    }
    return codes;
}

bool DaemonState::endedWithError() const
{
    // Code 2 alone does not count as an end: {2} gives false, {2, 4} gives true.
    for (int64_t c : errorCodes())
        if (c == 0 || c == 1 || c == 4)
            return true;
    return false;
}

}
