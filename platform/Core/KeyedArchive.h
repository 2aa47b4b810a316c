// platform/Core/KeyedArchive.h
#pragma once
#include <Core/Error.h>
#include <Core/Json.h>
#include <Core/KeyedCoding.h>
#include <Core/KeyedDecoder.h>
#include <Core/KeyedEncoder.h>
#include <Core/Value.h>
#include <memory>
#include <string>
#include <vector>

namespace core {

// Keyed archives of records: an object's fields each under its key, read back with the type each key allows.
// An archive is a Value (the object's dictionary, with its class marker; see KeyedArchiveFormat), so it can
// travel inside any message; `archivedData` gives it in the wire encoding.
//
//     auto bytes = KeyedArchive::archivedData(*state);
//     ErrorPtr error;
//     auto copy = KeyedArchive::unarchivedObjectOfClass<DADeviceState>(bytes, &error);   // empty on failure
//
// Unarchiving only builds classes the caller allows: the root's class, and for each key the classes its
// reader asks for. Errors are of domain "core.archive" (or "core.wire" for bytes that do not decode).
class KeyedArchive {
public:
    using Factory = KeyedDecoder::Factory;

    static Value archivedValue(const KeyedCoding& object) { return KeyedEncoder::archivedObject(object); }
    static std::vector<uint8_t> archivedData(const KeyedCoding& object);

    template <KeyedDecodable T>
    static std::shared_ptr<T> unarchivedObjectOfClass(const Value& archive, ErrorPtr* error)
    {
        KeyedDecoder root{Dictionary{}};
        auto object = root.objectOfClass<T>(archive, "archive root");
        return finish(std::move(object), root, error);
    }
    template <KeyedDecodable T>
    static std::shared_ptr<T> unarchivedObjectOfClass(const uint8_t* bytes, size_t size, ErrorPtr* error,
                                                      DecodeLimits limits = {})
    {
        Value archive;
        if (!decodeBytes(bytes, size, archive, error, limits))
            return nullptr;
        return unarchivedObjectOfClass<T>(archive, error);
    }
    template <KeyedDecodable T>
    static std::shared_ptr<T> unarchivedObjectOfClass(const std::vector<uint8_t>& bytes, ErrorPtr* error,
                                                      DecodeLimits limits = {})
    {
        return unarchivedObjectOfClass<T>(bytes.data(), bytes.size(), error, limits);
    }
    // An object of any of the named classes, through their registered factories.
    static std::shared_ptr<KeyedCoding> unarchivedObjectOfClasses(const Value& archive,
                                                                  const std::vector<std::string>& classNames,
                                                                  ErrorPtr* error);
    static ErrorPtr unarchivedError(const Value& archive, ErrorPtr* error);
    static Value archivedError(const Error& e) { return KeyedEncoder::archivedError(e); }

    // Registration by class name, for readers that accept several classes under one key.
    template <KeyedDecodable T>
    static void registerClass()
    {
        registerClass(T::archiveClassName(), [](KeyedDecoder& decoder) -> std::shared_ptr<KeyedCoding> {
            return T::initWithCoder(decoder);
        });
    }
    static void registerClass(const std::string& className, Factory factory);
    static Factory factoryForClass(const std::string& className);   // empty when none is registered

private:
    static bool decodeBytes(const uint8_t* bytes, size_t size, Value& out, ErrorPtr* error, DecodeLimits limits);
    template <class P>
    static P finish(P object, const KeyedDecoder& root, ErrorPtr* error)
    {
        if (error)
            *error = root.error();
        return root.failed() ? nullptr : object;
    }
};

}
