// platform/UI/NumberFormatter.h
#pragma once
#include <memory>
#include <optional>
#include <string>

namespace ui {

// Posted on the default in-process notification center (no object) when the process's current locale changed.
inline constexpr const char* CurrentLocaleDidChangeNotification = "NSCurrentLocaleDidChangeNotification";

// How a locale writes numbers: its digits (the numbering system) and where its percent sign goes.
struct Locale {
    std::string identifier;             // "en_US", "fr_FR", "ar_EG" ...
    std::string digits[10];             // "0" ... "9" in the locale's numbering system (UTF-8)
    std::string percentPattern;         // "#%" or "# %": '#' stands for the number
    // The numbering system's name: "latn" for the digits 0-9, "arab" for the Arabic-Indic ones.
    std::string numberingSystem() const;
    // The locale of the process (LC_ALL, LC_NUMERIC or LANG; "en_US" when none or unknown), read once.
    static const Locale& current();
    static Locale withIdentifier(const std::string& identifier);   // unknown identifiers give "en_US"'s rules
    static void setCurrentForTesting(const std::string& identifier);   // empty: read the environment again
    // Makes the locale current and posts CurrentLocaleDidChangeNotification (the wearer changed the region).
    static void setCurrent(const std::string& identifier);
};

enum class NumberFormatterStyle { None = 0, Decimal = 1, Percent = 3 };

// Writes numbers as text for a locale: plain integers (None), with grouping-free decimals (Decimal) or as per
// cent of a fraction (Percent: 0.87 is "87%" in English), rounded half away from zero to whole numbers.
class NumberFormatter {
public:
    NumberFormatter() : m_locale(Locale::current()) {}
    NumberFormatterStyle numberStyle() const { return m_style; }
    void setNumberStyle(NumberFormatterStyle style) { m_style = style; }
    const Locale& locale() const { return m_locale; }
    void setLocale(Locale locale) { m_locale = std::move(locale); }
    // What a number is multiplied by before it is written: 100 for per cent of a fraction unless set (a
    // multiplier of 1 writes 85 as "85%").
    double multiplier() const { return m_multiplier.value_or(m_style == NumberFormatterStyle::Percent ? 100 : 1); }
    void setMultiplier(double multiplier) { m_multiplier = multiplier; }
    // The locale's percent sign as it appears in the text (the pattern without the number and its spaces).
    std::string percentSymbol() const;

    std::string stringFromNumber(double value) const;

private:
    std::string localizedDigits(const std::string& ascii) const;

    NumberFormatterStyle m_style = NumberFormatterStyle::None;
    std::optional<double> m_multiplier;
    Locale m_locale;
};

}
