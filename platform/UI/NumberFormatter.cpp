/*
 * Writes numbers as text with a locale's digits and percent pattern, and holds the locale the
 * whole process uses. That shared locale is kept under a mutex and worked out from the environment
 * when it is first asked for, or again after it was cleared. A formatter copies it when
 * constructed, so a later change does not reach formatters that already exist. To write a number,
 * the value is scaled, printed in ASCII, given the locale's digits and, for per cent, placed into
 * the pattern.
 */
#include <Core/NotificationCenter.h>
#include <UI/NumberFormatter.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace ui {

namespace {
const char* const kLatin[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
const char* const kArabicIndic[10] = {"\u0660", "\u0661", "\u0662", "\u0663", "\u0664",
                                      "\u0665", "\u0666", "\u0667", "\u0668", "\u0669"};

Locale make(const std::string& identifier, const char* const* digits, std::string pattern)
{
    Locale locale;
    locale.identifier = identifier;
    for (int i = 0; i < 10; ++i)
        locale.digits[i] = digits[i];
    locale.percentPattern = std::move(pattern);
    return locale;
}

std::mutex& currentMutex()
{
    static std::mutex mutex;
    return mutex;
}
std::optional<Locale>& currentStorage()
{
    static std::optional<Locale> locale;
    return locale;
}

// The first variable that is set, not empty and neither "C" nor "POSIX" wins. The encoding or
// modifier is cut off, so "de_DE.UTF-8" gives "de_DE".
std::string environmentLocale()
{
    for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value && std::string(value) != "C" && std::string(value) != "POSIX") {
            std::string text(value);
            return text.substr(0, text.find_first_of(".@"));
        }
    }
    return "en_US";
}
}

Locale Locale::withIdentifier(const std::string& identifier)
{
    std::string language = identifier.substr(0, identifier.find_first_of("_-"));
    if (language == "fr")
        return make(identifier, kLatin, "#\u202f%");
    if (language == "de")
        return make(identifier, kLatin, "#\u00a0%");
    if (language == "ar")
        return make(identifier, kArabicIndic, "#\u066a\u061c");
    if (language == "en" || language == "ja" || language == "zh" || language == "es" || language == "it")
        return make(identifier, kLatin, "#%");
    // The identifier becomes "en_US" as well, so an unknown name such as "xx_YY" does not survive
    // in the result.
    return make("en_US", kLatin, "#%");
}

const Locale& Locale::current()
{
    std::lock_guard lock(currentMutex());
    auto& stored = currentStorage();
    if (!stored)
        stored = withIdentifier(environmentLocale());
    return *stored;
}

void Locale::setCurrentForTesting(const std::string& identifier)
{
    std::lock_guard lock(currentMutex());
    if (identifier.empty())
        currentStorage().reset();
    else
        currentStorage() = withIdentifier(identifier);
}

void Locale::setCurrent(const std::string& identifier)
{
    setCurrentForTesting(identifier);
    // The lock was released when setCurrentForTesting() returned, so an observer may call
    // current() during the post without locking the mutex twice.
    core::NotificationCenter::defaultCenter()->post(CurrentLocaleDidChangeNotification);
}

std::string Locale::numberingSystem() const
{
    return digits[0] == "0" ? "latn" : "arab";
}

std::string NumberFormatter::percentSymbol() const
{
    std::string out;
    const std::string& pattern = m_locale.percentPattern;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '#' || pattern[i] == ' ')
            continue;
        // U+202F and U+00A0 (the spaces between number and sign) are not part of the sign.
        if (pattern.compare(i, 3, "\xe2\x80\xaf") == 0) {
            i += 2;
            continue;
        }
        if (pattern.compare(i, 2, "\xc2\xa0") == 0) {
            i += 1;
            continue;
        }
        // Copies byte by byte, so a multi-byte sign such as U+066A takes several turns; the mark
        // U+061C that follows it in the Arabic pattern is kept too.
        out += pattern[i];
    }
    return out;
}

std::string NumberFormatter::localizedDigits(const std::string& ascii) const
{
    std::string out;
    for (char c : ascii) {
        if (c >= '0' && c <= '9')
            out += m_locale.digits[c - '0'];
        else
            out += c;
    }
    return out;
}

std::string NumberFormatter::stringFromNumber(double value) const
{
    if (std::isnan(value))
        return "NaN";
    double shown = value * multiplier();
    char buffer[64];
    // Whole numbers are rounded before printing because "%.0f" may take a half to its even
    // neighbour: 0.125 as per cent is 12.5 and must give "13", not "12".
    if (m_style == NumberFormatterStyle::Decimal)
        std::snprintf(buffer, sizeof buffer, "%.3g", shown);
    else
        std::snprintf(buffer, sizeof buffer, "%.0f", std::round(shown));
    std::string number = localizedDigits(buffer);
    if (m_style != NumberFormatterStyle::Percent)
        return number;
    std::string out;
    for (char c : m_locale.percentPattern) {
        if (c == '#')
            out += number;
        else
            out += c;
    }
    return out;
}

}
