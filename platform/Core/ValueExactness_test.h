// platform/Core/ValueExactness_test.h
// Test helper: values that are the same in every respect a decoder must keep, unlike Value's operator==,
// which takes an integer and a real of the same number for equal and dictionaries in any key order.
#pragma once
#include <Core/Value.h>
#include <bit>
#include <cstdint>
#include <string>

namespace core::testing {

// Empty when `a` and `b` agree exactly (kind, bits of reals and dates, key order), else where they differ.
inline std::string exactDifference(const Value& a, const Value& b, const std::string& path = "$")
{
    if (a.kind() != b.kind())
        return path + ": " + kindName(a.kind()) + " vs " + kindName(b.kind());
    switch (a.kind()) {
    case ValueKind::Real:
        if (std::bit_cast<uint64_t>(*a.ifReal()) != std::bit_cast<uint64_t>(*b.ifReal()))
            return path + ": real " + a.description() + " vs " + b.description();
        return {};
    case ValueKind::Date:
        if (std::bit_cast<uint64_t>(a.ifDate()->timeIntervalSince1970()) !=
            std::bit_cast<uint64_t>(b.ifDate()->timeIntervalSince1970()))
            return path + ": date " + a.description() + " vs " + b.description();
        return {};
    case ValueKind::Array: {
        const Array &x = *a.ifArray(), &y = *b.ifArray();
        if (x.size() != y.size())
            return path + ": " + std::to_string(x.size()) + " vs " + std::to_string(y.size()) + " elements";
        for (size_t i = 0; i < x.size(); ++i)
            if (auto d = exactDifference(x[i], y[i], path + "[" + std::to_string(i) + "]"); !d.empty())
                return d;
        return {};
    }
    case ValueKind::Dictionary: {
        const auto &x = a.ifDictionary()->entries(), &y = b.ifDictionary()->entries();
        if (x.size() != y.size())
            return path + ": " + std::to_string(x.size()) + " vs " + std::to_string(y.size()) + " entries";
        for (size_t i = 0; i < x.size(); ++i) {
            if (x[i].first != y[i].first)
                return path + ": key #" + std::to_string(i) + " \"" + x[i].first + "\" vs \"" + y[i].first + "\"";
            if (auto d = exactDifference(x[i].second, y[i].second, path + "." + x[i].first); !d.empty())
                return d;
        }
        return {};
    }
    default:
        if (!(a == b))
            return path + ": " + a.description() + " vs " + b.description();
        return {};
    }
}

}
