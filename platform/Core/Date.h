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

    // The dates this system can write down: finite, from 0000-01-01 to 9999-12-31 UTC. Decoders refuse others.
    static constexpr double kEarliestSeconds = -62167219200.0;
    static constexpr double kLatestSeconds = 253402300799.999;
    constexpr bool isRepresentable() const { return m_seconds >= kEarliestSeconds && m_seconds <= kLatestSeconds; }

    // "2026-12-21T10:35:51Z", fractions to milliseconds when present; "invalid date" when not representable.
    std::string iso8601() const;
    std::string description() const { return iso8601(); }

private:
    constexpr explicit Date(double seconds) : m_seconds(seconds) {}
    double m_seconds = 0;
};

}
