// platform/Vexkit/VKDiagnosticAttributes.h
#pragma once
#include <Core/Error.h>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One installed extension, from its manifest "Diagnostic-<number>.manifest.json" beside the executable:
//   {"identifier": <number>, "version": "<text>", "headless": true|false, "executable": "Diagnostic-<number>"}
// A manifest is outside input: it must be a JSON object of at most kMaxManifestBytes with exactly those types,
// its identifier must be the number of its file name and its executable that same plain name; anything else
// leaves the extension out.
class VKDiagnosticAttributes {
public:
    static constexpr size_t kMaxManifestBytes = 64 * 1024;

    static std::shared_ptr<const VKDiagnosticAttributes> fromManifest(const std::string& folder,
                                                                      const std::string& fileName,
                                                                      core::ErrorPtr* error);
    // Every valid manifest of the folder whose executable is there, in identifier order.
    static std::vector<std::shared_ptr<const VKDiagnosticAttributes>> inFolder(const std::string& folder);
    // The one installed extension of that identifier: its manifest "Diagnostic-<identifier>.manifest.json"
    // alone is read (a launch need not read every manifest of the folder).
    static std::shared_ptr<const VKDiagnosticAttributes> forIdentifier(const std::string& folder, int64_t identifier);

    VKDiagnosticAttributes(int64_t identifier, std::string version, bool headless, std::string executablePath);

    int64_t identifier() const { return m_identifier; }
    const std::string& version() const { return m_version; }
    bool isHeadless() const { return m_headless; }
    const std::string& executablePath() const { return m_executablePath; }

private:
    int64_t m_identifier;
    std::string m_version;
    bool m_headless;
    std::string m_executablePath;
};
