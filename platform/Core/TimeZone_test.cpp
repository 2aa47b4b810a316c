/*
 * Checks the ranking of the sources with a table of fixed inputs, then the live lookup through TZ.
 * The second test changes the process environment and puts it back at the end.
 */
#include <Core/TimeZone.h>
#include <gtest/gtest.h>

TEST(TimeZone, TheLocalZoneIsNamedNotAbbreviated)
{
    using std::nullopt;
    struct Case {
        std::optional<std::string> tz, localtime, timezoneFile;
        std::string name;
    };
    // A row gives TZ, the link target, the zone file's text and the expected name. Rows where two
    // sources disagree show the ranking: with no TZ, Etc/UTC from the link wins over Europe/Paris
    // in the file.
    const Case cases[] = {
        {"Europe/Paris", nullopt, nullopt, "Europe/Paris"},
        {":America/New_York", "/usr/share/zoneinfo/Etc/UTC", nullopt, "America/New_York"},
        {":/usr/share/zoneinfo/Asia/Tokyo", nullopt, nullopt, "Asia/Tokyo"},
        {"/usr/share/zoneinfo/posix/Europe/Berlin", nullopt, nullopt, "Europe/Berlin"},
        {"/home/someone/zonefile", nullopt, nullopt, "UTC"},
        {"", "/usr/share/zoneinfo/Europe/London", nullopt, "Europe/London"},
        {":", "../usr/share/zoneinfo/Australia/Sydney", nullopt, "Australia/Sydney"},
        {nullopt, "/usr/share/zoneinfo/Etc/UTC", "Europe/Paris\n", "Etc/UTC"},
        {nullopt, "/etc/somewhere", " Europe/Rome \n", "Europe/Rome"},
        {nullopt, nullopt, "\n", "UTC"},
        {nullopt, nullopt, nullopt, "UTC"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(core::TimeZone::nameFrom(c.tz, c.localtime, c.timezoneFile), c.name)
            << c.tz.value_or("-") << " | " << c.localtime.value_or("-") << " | " << c.timezoneFile.value_or("-");
}

TEST(TimeZone, LocalNameFollowsTZ)
{
    const char* old = std::getenv("TZ");
    // Copied, since setenv may invalidate the pointer that getenv returned; an unset TZ and an
    // empty one stay distinct.
    std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("TZ", ":Pacific/Auckland", 1);
    EXPECT_EQ(core::TimeZone::localName(), "Pacific/Auckland");
    ::setenv("TZ", "CET", 1);
    EXPECT_EQ(core::TimeZone::localName(), "CET");
    if (saved)
        ::setenv("TZ", saved->c_str(), 1);
    else
        ::unsetenv("TZ");
}
