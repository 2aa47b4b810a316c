// platform/Core/Preferences.h
#pragma once
#include <Core/Error.h>
#include <Core/Value.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// One preference domain ("com.tamber.Diagnostics"), kept as the JSON dictionary in the watch file
// "/var/mobile/Library/Preferences/<domain>.json". Several processes may share a domain:
//
//   auto prefs = Preferences::forDomain("com.tamber.Quickdeck");
//   prefs->setValue("TheaterModeEnabled", true);     // seen at once in this process
//   if (prefs->synchronize()) ...                     // written; other processes see it on their synchronize
//
// Reads come from this process's copy, refreshed by `synchronize`. Writes wait in this process until
// `synchronize` (or until the last holder lets the domain go); synchronizing merges them key by key into the
// file under an exclusive lock of "<domain>.json.lock" and replaces the file atomically, so processes writing
// different keys lose nothing. JSON has no data or date kinds: such values are stored (and read back) as base64
// and ISO 8601 text.
class Preferences {
public:
    static constexpr const char* kDirectory = "/var/mobile/Library/Preferences";

    // The process's object for the domain (the same one while someone holds it), or an empty pointer when
    // the name is not a valid domain (letters, digits, ".", "-", "_"; not starting with "."; no "..").
    static std::shared_ptr<Preferences> forDomain(std::string_view domain, ErrorPtr* error = nullptr);
    static bool isValidDomain(std::string_view domain);

    Preferences(std::string domain, std::string watchFile);
    ~Preferences();   // writes what is still waiting (best effort, failures logged)
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    const std::string& domain() const { return m_domain; }
    const std::string& watchFile() const { return m_watchFile; }

    // The value, or the null value with *exists NO when the key is not set.
    Value value(std::string_view key, bool* exists = nullptr) const;
    std::optional<Value> find(std::string_view key) const;
    // Typed reads: *valid YES only when the key is set and its value reads as that type (a boolean or number;
    // for booleans also "true"/"false"/"yes"/"no"/"1"/"0", for integers also decimal text). Otherwise NO / 0.
    bool boolValue(std::string_view key, bool* valid = nullptr) const;
    int64_t integerValue(std::string_view key, bool* valid = nullptr) const;
    Dictionary dictionary() const;   // every key this process sees

    void setValue(std::string key, Value value);
    void removeValue(std::string_view key);

    // Writes waiting changes and reads what other processes wrote. NO (reason logged and in *error) when the
    // file cannot be read or written; waiting changes then stay for the next try.
    bool synchronize(ErrorPtr* error = nullptr);

private:
    bool synchronizeLocked(ErrorPtr* error);
    void loadIfNeeded() const;
    std::optional<Dictionary> readFile(ErrorPtr* error) const;

    std::string m_domain;
    std::string m_watchFile;
    mutable std::mutex m_mutex;
    mutable bool m_loaded = false;
    mutable Dictionary m_stored;                                       // the file as last read or written
    std::map<std::string, std::optional<Value>, std::less<>> m_pending;   // absent: removed
};

}
