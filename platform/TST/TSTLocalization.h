// platform/TST/TSTLocalization.h
#pragma once
#include <Core/Value.h>
#include <functional>
#include <optional>
#include <string>

// The service toolkit's localized texts: the service host supplies a text per key. They are prepared once
// (the app does it at start-up); before that, and for a key the host has no text for, the answer is none.
class TSTLocalization {
public:
    // Fetches the host's texts and calls the completion once, on another thread, with YES when the host
    // answered. Without a reachable host the table stays as it was.
    static void prepareLocalizedStringsWithCompletionHandler(std::function<void(bool)> completion);
    static std::optional<std::string> localizedStringForKey(const std::string& key);

    // Replaces the table (test seam; also used by prepare). Non-string values are ignored.
    static void setLocalizedStrings(const core::Dictionary& strings);
};
