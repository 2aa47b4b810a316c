/*
 * Finds the text for a key and fills its placeholders. A lookup asks TSTLocalization first, then
 * the installed default table, and ends with the key itself. Formatting uses that same lookup and
 * then a small scanner that copies the text and replaces object placeholders. The default table is
 * shared between threads behind a mutex, and installing a new one affects later lookups.
 */
#include <Diagnostics/Shared/Engine/DALocalization.h>

#include <Diagnostics/Shared/Engine/DALog.h>
#include <TST/TSTLocalization.h>
#include <mutex>

namespace {

std::mutex s_tableMutex;
DAStringTableLookup s_defaultTable;

std::optional<std::string> lookUpDefaultTable(const std::string& key)
{
    DAStringTableLookup lookup;
    {
        // Copied under the lock and called after its release, so a slow lookup holds up no other
        // thread and one that installs another table does not deadlock.
        std::lock_guard lock(s_tableMutex);
        lookup = s_defaultTable;
    }
    return lookup ? lookup(key) : std::nullopt;
}

}

void DASetDefaultStringTable(DAStringTableLookup lookup)
{
    std::lock_guard lock(s_tableMutex);
    s_defaultTable = std::move(lookup);
}

std::string DALocalizedString(const std::string& key)
{
    std::optional<std::string> answer = TSTLocalization::localizedStringForKey(key);
    DALogHandle(DALogCategoryLocalization).debug("[Localization] [%@] => [%@]", key,
                                                 answer ? core::FormatArg(*answer) : core::FormatArg(nullptr));
    if (!answer || *answer == key) {
        std::optional<std::string> own = lookUpDefaultTable(key);
        return own ? *own : key;
    }
    return *answer;
}

std::string DALocalizedFormatArgs(const std::string& key, const core::FormatArg* args, size_t count)
{
    std::string text = DALocalizedString(key);
    // Text equal to the key counts as no localization, so a key that itself contains a placeholder
    // comes back unfilled.
    if (text == key)
        return key;
    return DASubstitutePlaceholders(text, args, count);
}

std::string DASubstitutePlaceholders(std::string_view text, const core::FormatArg* args, size_t count)
{
    std::string out;
    // Only a plain "%@" advances this; positional ones leave it alone. With arguments A and B,
    // "%2$@ %@" gives "B A".
    size_t next = 0;
    size_t i = 0;
    // An index past the arguments prints "(null)" instead of reading beyond the array, which also
    // covers null args with a count of 0.
    auto append = [&](size_t index) {
        if (index < count)
            core::formatArgsAppend(out, "%@", &args[index], 1);
        else
            out += "(null)";
    };
    while (i < text.size()) {
        size_t pct = text.find('%', i);
        if (pct == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, pct - i));
        if (pct + 1 < text.size() && text[pct + 1] == '@') {
            append(next++);
            i = pct + 2;
            continue;
        }
        if (pct + 1 < text.size() && text[pct + 1] == '%') {
            out += '%';
            i = pct + 2;
            continue;
        }
        // "%N$@": a positional object placeholder, N from 1.
        size_t j = pct + 1;
        // Stays 0 when no digits follow, and "%0$@" is refused as well, so position - 1 cannot
        // wrap around.
        size_t position = 0;
        // The bound keeps the number from overflowing. For "%12345$@" reading stops at 1234, the
        // next character is 5 and not "$", and the text is left as written.
        while (j < text.size() && text[j] >= '0' && text[j] <= '9' && position < 1000)
            position = position * 10 + static_cast<size_t>(text[j++] - '0');
        if (position > 0 && j + 1 < text.size() && text[j] == '$' && text[j + 1] == '@') {
            append(position - 1);
            i = j + 2;
            continue;
        }
        out += '%';   // any other conversion is left as written
        // Moves past the percent sign only, so a placeholder right behind it is still found:
        // "%5%@" with argument A gives "%5A".
        i = pct + 1;
    }
    return out;
}
