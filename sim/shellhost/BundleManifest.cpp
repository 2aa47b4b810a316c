/*
 * Reads a bundle's manifest.json into a BundleManifest, or fails with an error that says what was
 * wrong. load fetches a bounded number of bytes and hands them to parse, which checks size, JSON
 * syntax, field names, field types and then values, in that order. The first failed check ends the
 * parse, so a caller gets one error and no half-filled manifest.
 */
#include <Core/Json.h>
#include <fstream>
#include <sim/shellhost/BundleManifest.h>
#include <sstream>

namespace {
constexpr const char* kDomain = "orrin.shellhost";

bool fail(core::ErrorPtr* error, const std::string& message)
{
    if (error)
        *error = core::Error::create(kDomain, 1, message);
    return false;
}

// Accepts 1 to 128 ASCII letters, digits and underscores with no digit in front: "a9" passes, "9a"
// does not. The explicit ranges keep the result independent of the locale.
bool isIdentifier(const std::string& text)
{
    if (text.empty() || text.size() > 128)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        bool digit = c >= '0' && c <= '9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

// The shortest valid name is four characters, such as "a.so". No slash is allowed and no dot in
// front, so neither "../x.so" nor ".so" passes.
bool isLibraryName(const std::string& text)
{
    // The length test must come first: for a text under three characters, size() - 3 would wrap
    // around and compare would throw.
    if (text.size() < 4 || text.size() > 128 || text.compare(text.size() - 3, 3, ".so") != 0 || text[0] == '.')
        return false;
    for (char c : text) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-' || c == '.';
        if (!ok)
            return false;
    }
    return true;
}

// A missing field and one of another type give the same error. An empty string passes here and is
// left to the later checks.
std::optional<std::string> text(const core::Dictionary& root, const char* key, core::ErrorPtr* error)
{
    auto value = root.find(key);
    if (!value || !value->ifString()) {
        fail(error, std::string("manifest: \"") + key + "\": expected a string");
        return std::nullopt;
    }
    return *value->ifString();
}
}

const char* BundleManifest::kindName(Kind kind)
{
    return kind == Kind::Glance ? "glance" : "alertProvider";
}

std::optional<BundleManifest> BundleManifest::parse(std::string_view bytes, core::ErrorPtr* error)
{
    // Tested before the JSON parser runs, so oversized text costs no parsing.
    if (bytes.size() > kMaxBytes) {
        fail(error, "manifest: larger than " + std::to_string(kMaxBytes) + " bytes");
        return std::nullopt;
    }
    // Kept in a local so that a syntax error is noticed even when the caller passes a null error
    // pointer.
    core::ErrorPtr jsonError;
    core::Value value = core::Json::parse(bytes, &jsonError);
    if (jsonError) {
        fail(error, "manifest: " + jsonError->localizedDescription());
        return std::nullopt;
    }
    const core::Dictionary* root = value.ifDictionary();
    if (!root) {
        fail(error, "manifest: expected an object");
        return std::nullopt;
    }
    for (const auto& [key, v] : *root) {
        (void)v;
        // Unknown names are refused, so a misspelt field is reported under the name it was given.
        if (key != "name" && key != "kind" && key != "entry" && key != "library") {
            fail(error, "manifest: \"" + key + "\": unknown field");
            return std::nullopt;
        }
    }
    BundleManifest manifest;
    // Each field is read only if the one before it was good, so the first error is not
    // overwritten, and testing library alone covers all four.
    auto name = text(*root, "name", error);
    auto kind = name ? text(*root, "kind", error) : std::nullopt;
    auto entry = kind ? text(*root, "entry", error) : std::nullopt;
    auto library = entry ? text(*root, "library", error) : std::nullopt;
    if (!library)
        return std::nullopt;
    if (*kind == "glance")
        manifest.kind = Kind::Glance;
    else if (*kind == "alertProvider")
        manifest.kind = Kind::AlertProvider;
    else {
        fail(error, "manifest: \"kind\": expected \"glance\" or \"alertProvider\"");
        return std::nullopt;
    }
    if (name->empty() || name->size() > 128) {
        fail(error, "manifest: \"name\": expected 1 to 128 characters");
        return std::nullopt;
    }
    if (!isIdentifier(*entry)) {
        fail(error, "manifest: \"entry\": expected a function name");
        return std::nullopt;
    }
    if (!isLibraryName(*library)) {
        fail(error, "manifest: \"library\": expected a file name ending in .so inside the bundle");
        return std::nullopt;
    }
    manifest.name = *name;
    manifest.entry = *entry;
    manifest.library = *library;
    return manifest;
}

std::optional<BundleManifest> BundleManifest::load(const std::string& bundleFolder, core::ErrorPtr* error)
{
    std::ifstream in(bundleFolder + "/manifest.json", std::ios_base::binary);
    if (!in) {
        fail(error, bundleFolder + "/manifest.json: cannot be read");
        return std::nullopt;
    }
    // One byte more than the limit: a file that is too big arrives as 16385 bytes and parse
    // refuses it, where a buffer of 16384 would cut it short unnoticed.
    std::string bytes(kMaxBytes + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A short file ends the read early, which is normal here; gcount tells how many bytes really
    // came.
    bytes.resize(static_cast<size_t>(in.gcount()));
    return parse(bytes, error);
}
