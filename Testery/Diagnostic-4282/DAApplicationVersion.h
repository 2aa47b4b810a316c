// Testery/Diagnostic-4282/DAApplicationVersion.h
#pragma once
#include <optional>
#include <string>

// An app's two versions: the short (marketing) version and the bundle version, either possibly unknown.
class DAApplicationVersion {
public:
    std::optional<std::string> shortVersion;
    std::optional<std::string> bundleVersion;

    // Without its own short version the receiver equals nothing; without its own bundle version only the
    // short versions are compared; otherwise both must be equal.
    bool isEqual(const DAApplicationVersion& other) const;
};
