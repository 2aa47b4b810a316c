// Diagnostics/Shared/Engine/DALocalization.h
#pragma once
#include <Core/Format.h>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// The wearer's text for a key: the service host's text when it has one (other than the key itself), else the
// app's own default string table, else the key.
std::string DALocalizedString(const std::string& key);

// The localized text with its "%@" / "%1$@" placeholders filled from the arguments. The text may come from the
// service host, so it is never used as a printf format: only those placeholders and "%%" are replaced, any other
// conversion stays as written. A key without any localization gives the bare key, the arguments unused.
std::string DALocalizedFormatArgs(const std::string& key, const core::FormatArg* args, size_t count);

template <typename... Args>
std::string DALocalizedFormat(const std::string& key, Args&&... args)
{
    if constexpr (sizeof...(Args) == 0) {
        return DALocalizedFormatArgs(key, nullptr, 0);
    } else {
        const core::FormatArg list[] = {core::FormatArg(std::forward<Args>(args))...};
        return DALocalizedFormatArgs(key, list, sizeof...(Args));
    }
}

// Fills "%@", "%N$@" and "%%" of `text` and nothing else.
std::string DASubstitutePlaceholders(std::string_view text, const core::FormatArg* args, size_t count);

// The app's own default string table (the bundle's). The app installs its lookup at start-up; without one no
// key is found there.
using DAStringTableLookup = std::function<std::optional<std::string>(const std::string& key)>;
void DASetDefaultStringTable(DAStringTableLookup lookup);
