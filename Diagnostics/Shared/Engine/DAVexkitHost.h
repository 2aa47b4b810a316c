// Diagnostics/Shared/Engine/DAVexkitHost.h
#pragma once
#include <Diagnostics/Shared/Engine/DADiagnosticsHost.h>
#include <Vexkit/VKHost.h>
#include <cstdint>
#include <memory>
#include <optional>

// The device's extension host on the watch: the test-extension framework's VKHost.
class DAVexkitHost final : public DADiagnosticsHost {
public:
    explicit DAVexkitHost(std::shared_ptr<VKHost> host = VKHost::create()) : m_host(std::move(host)) {}

    const std::shared_ptr<VKHost>& host() const { return m_host; }

    // The host's test identifier as an extension number: a whole number from 0 to 2^53 given as an integer
    // or a real; anything else (fractions, NaN, infinities, out of range, other kinds) names no extension.
    static std::optional<int64_t> extensionNumber(const core::Value& identifier);

    void setAssetResponder(std::weak_ptr<VKAssetResponder> responder) override;
    std::vector<Entry> availableDiagnostics() override;
    std::optional<bool> isHeadless(const core::Value& identifier) override;
    void beginDiagnostic(const core::Value& identifier, const core::Dictionary& parameters,
                         std::weak_ptr<ui::ViewController> presentingViewController, Completion completion) override;
    void cancelAllDiagnostics() override;

private:
    std::shared_ptr<VKHost> m_host;
};
