// Testery/Diagnostic-3939/DASpecification.h
#pragma once
#include <Core/Value.h>
#include <memory>
#include <optional>
#include <vector>

// Base of the test's model records. Each record is built from one inputs dictionary by its own
// `initWithDictionary`, which gives no record for a dictionary that is missing, empty or invalid.
class DASpecification {
public:
    virtual ~DASpecification() = default;

    // One record per element of `array`, in order; nothing as soon as an element is not a dictionary or builds
    // no record. An empty array gives an empty list.
    template <typename Record>
    static std::optional<std::vector<std::shared_ptr<Record>>> specificationFromArray(const core::Array& array)
    {
        std::vector<std::shared_ptr<Record>> records;
        records.reserve(array.size());
        for (const auto& element : array) {
            const core::Dictionary* dictionary = element.ifDictionary();
            auto record = dictionary ? Record::initWithDictionary(*dictionary) : nullptr;
            if (!record)
                return std::nullopt;
            records.push_back(std::move(record));
        }
        return records;
    }

protected:
    // What every record asks first: a dictionary with something in it.
    static bool isUsable(const core::Dictionary& dictionary) { return dictionary.size() > 0; }
};
