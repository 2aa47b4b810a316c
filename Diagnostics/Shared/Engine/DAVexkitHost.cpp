#include <Diagnostics/Shared/Engine/DAVexkitHost.h>

namespace {

// Test identifiers are integers; anything else names no installed extension.
std::optional<int64_t> identifierNumber(const core::Value& identifier)
{
    if (identifier.ifInteger())
        return *identifier.ifInteger();
    if (identifier.ifReal() && *identifier.ifReal() == static_cast<double>(static_cast<int64_t>(*identifier.ifReal())))
        return static_cast<int64_t>(*identifier.ifReal());
    return std::nullopt;
}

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
    auto number = identifierNumber(identifier);
    auto attributes = number ? m_host->attributesForIdentifier(*number) : nullptr;
    if (!attributes)
        return std::nullopt;
    return attributes->isHeadless();
}

void DAVexkitHost::beginDiagnostic(const core::Value& identifier, const core::Dictionary& parameters,
                                   std::weak_ptr<ui::ViewController> presentingViewController, Completion completion)
{
    auto number = identifierNumber(identifier);
    if (!number) {
        if (completion)
            completion(nullptr, core::Error::create(VKErrorDomain, VKErrorUnknownDiagnostic,
                                                    "no extension for " + identifier.description()));
        return;
    }
    m_host->beginDiagnosticWithIdentifier(*number, parameters, presentingViewController.lock(), std::move(completion));
}

void DAVexkitHost::cancelAllDiagnostics()
{
    m_host->cancelAllDiagnostics();
}
