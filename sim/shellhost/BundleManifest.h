// sim/shellhost/BundleManifest.h
#pragma once
#include <Core/Error.h>
#include <optional>
#include <string>
#include <string_view>

// What a bundle folder's manifest.json says: {"name", "kind": "glance" | "alertProvider", "entry": a C
// function name, "library": the shared library's file name inside the folder}. Manifests are files anyone may
// have written: the text is size-limited, every field is checked, the library name cannot leave the folder and
// the entry must be a plain identifier; anything else is an error naming the field.
struct BundleManifest {
    enum class Kind { Glance, AlertProvider };
    static constexpr size_t kMaxBytes = 16 * 1024;

    std::string name;
    Kind kind = Kind::Glance;
    std::string entry;
    std::string library;

    static std::optional<BundleManifest> parse(std::string_view text, core::ErrorPtr* error);
    static std::optional<BundleManifest> load(const std::string& bundleFolder, core::ErrorPtr* error);
    static const char* kindName(Kind kind);
};
