// platform/Core/KeyedCoding.h
#pragma once
#include <concepts>
#include <memory>
#include <string>

namespace core {

class KeyedDecoder;
class KeyedEncoder;

// A record that can be written to a keyed archive: each field under its own key.
//
// A class that can also be read back adds two static members, so that a decoder can check the class name
// it finds before it builds anything:
//
//     class DAHistoryEntry : public core::Object, public core::KeyedCoding {
//     public:
//         static std::string archiveClassName() { return "DAHistoryEntry"; }
//         static std::shared_ptr<DAHistoryEntry> initWithCoder(core::KeyedDecoder&);   // empty when unreadable
//         std::string className() const override { return archiveClassName(); }
//         void encodeWithCoder(core::KeyedEncoder&) const override;
//     };
class KeyedCoding {
public:
    virtual ~KeyedCoding() = default;
    virtual std::string className() const = 0;
    virtual void encodeWithCoder(KeyedEncoder& coder) const = 0;
};

template <class T>
concept KeyedDecodable = std::derived_from<T, KeyedCoding> && requires(KeyedDecoder& decoder) {
    { T::archiveClassName() } -> std::convertible_to<std::string>;
    { T::initWithCoder(decoder) } -> std::convertible_to<std::shared_ptr<T>>;
};

}
