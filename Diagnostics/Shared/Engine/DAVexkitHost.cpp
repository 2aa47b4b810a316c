/*
 * Turns the test host's identifiers, which can be an integer, a real or some other kind of value,
 * into the int64_t numbers that VKHost works with, and forwards each request to it. isHeadless and
 * beginDiagnostic go through extensionNumber first, so an identifier that names no extension never
 * reaches m_host: one answers nullopt, the other completes with an error. The other calls pass
 * straight through.
 */
#include <Diagnostics/Shared/Engine/DAVexkitHost.h>

#include <cmath>

namespace {

// The largest identifier a real can carry exactly.
constexpr int64_t kLargestIdentifier = int64_t(1) << 53;

}

std::optional<int64_t> DAVexkitHost::extensionNumber(const core::Value& identifier)
{
    // Both ends are included, the same as for reals below: 9007199254740992 is accepted and
    // 9007199254740993 is not.
    if (const int64_t* i = identifier.ifInteger())
        return *i >= 0 && *i <= kLargestIdentifier ? std::optional<int64_t>(*i) : std::nullopt;
    if (const double* d = identifier.ifReal()) {
        // Checked before the conversion: a real out of the integer range has no integer value at all.
        if (!std::isfinite(*d) || *d < 0 || *d > static_cast<double>(kLargestIdentifier) || std::trunc(*d) != *d)
            return std::nullopt;
        // Exact at this point, because the value is whole and at most 2^53: 3983.0 gives 3983.
        return static_cast<int64_t>(*d);
    }
    return std::nullopt;
}

void DAVexkitHost::setAssetResponder(std::weak_ptr<VKAssetResponder> responder)
{
    m_host->setAssetResponder(std::move(responder));
}

std::vector<DADiagnosticsHost::Entry> DAVexkitHost::availableDiagnostics()
{
    std::vector<Entry> entries;
    for (const auto& attributes : m_host->availableDiagnostics())
        entries.push_back({core::Value(attributes->identifier()), attributes->version()});
    return entries;
}

std::optional<bool> DAVexkitHost::isHeadless(const core::Value& identifier)
{
    auto number = extensionNumber(identifier);
    // The answer is nullopt both for an unusable identifier and for a number the host has no
    // attributes for.
    auto attributes = number ? m_host->attributesForIdentifier(*number) : nullptr;
    if (!attributes)
        return std::nullopt;
    return attributes->isHeadless();
}

void DAVexkitHost::beginDiagnostic(const core::Value& identifier, const core::Dictionary& parameters,
                                   std::weak_ptr<ui::ViewController> presentingViewController, Completion completion)
{
    auto number = extensionNumber(identifier);
    if (!number) {
        // The completion may be empty. When present it runs here, before this method returns.
        if (completion)
            completion(nullptr, core::Error::create(VKErrorDomain, VKErrorUnknownDiagnostic,
                                                    "no extension for " + identifier.description()));
        return;
    }
    // A controller that has already gone is passed on as a null pointer.
    m_host->beginDiagnosticWithIdentifier(*number, parameters, presentingViewController.lock(), std::move(completion));
}

void DAVexkitHost::cancelAllDiagnostics()
{
    m_host->cancelAllDiagnostics();
}
