// Testery/Diagnostic-4282/Blacklist.h
#pragma once
#include <optional>
#include <set>
#include <string>

// What excludes a crash report from the system stability archive: its app's bundle identifier (equal to an
// exact entry, or beginning with a prefix entry) or one of its exception codes. A set left unset (absent)
// means the parameter that fills it was unusable.
class Blacklist {
public:
    std::optional<std::set<std::string>> exactBundleIDs;
    std::optional<std::set<std::string>> prefixBundleIDs;
    std::optional<std::set<std::string>> exceptions;

    bool isComplete() const { return exactBundleIDs && prefixBundleIDs && exceptions; }
};
