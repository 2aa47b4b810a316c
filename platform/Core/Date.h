// platform/Core/Date.h
#pragma once
#include <compare>
#include <string>

namespace core {

// A point in wall-clock time: seconds since 1970-01-01 00:00:00 UTC (fractions allowed).
class Date {
public:
    constexpr Date() = default;
    static constexpr Date fromTimeIntervalSince1970(double seconds) { return Date(seconds); }
    static Date now();   // through the installed Clock

    constexpr double timeIntervalSince1970() const { return m_seconds; }
    constexpr double timeIntervalSince(Date other) const { return m_seconds - other.m_seconds; }
    constexpr Date addingTimeInterval(double seconds) const { return Date(m_seconds + seconds); }

    constexpr auto operator<=>(const Date&) const = default;

    std::string iso8601() const;   // "2026-12-21T10:35:51Z", fractions to milliseconds when present
    std::string description() const { return iso8601(); }

private:
    constexpr explicit Date(double seconds) : m_seconds(seconds) {}
    double m_seconds = 0;
};

}
