/*
 * Turns archive values and wire bytes back into objects, and keeps one shared, locked table of
 * factories by class name. Each unarchiving call makes a root decoder over an empty dictionary,
 * hands it the archive, and lets finish report that decoder's error.
 */
#include <Core/KeyedArchive.h>

#include <Core/Wire.h>
#include <map>
#include <mutex>

namespace core {

namespace {
struct Registry {
    std::mutex lock;
    std::map<std::string, KeyedArchive::Factory, std::less<>> factories;
};

Registry& registry()
{
    // Built on first use, so static initialisers in other files can register classes in any order.
    static Registry shared;
    return shared;
}
}

std::vector<uint8_t> KeyedArchive::archivedData(const KeyedCoding& object) { return Wire::encode(archivedValue(object)); }

bool KeyedArchive::decodeBytes(const uint8_t* bytes, size_t size, Value& out, ErrorPtr* error, DecodeLimits limits)
{
    ErrorPtr wireError;
    out = Wire::decode(bytes, size, &wireError, limits);
    // Also written on success, which clears an old error.
    if (error)
        *error = wireError;
    return !wireError;
}

std::shared_ptr<KeyedCoding> KeyedArchive::unarchivedObjectOfClasses(const Value& archive,
                                                                     const std::vector<std::string>& classNames,
                                                                     ErrorPtr* error)
{
    KeyedDecoder root{Dictionary{}};
    auto object = root.objectOfClasses(archive, "archive root", classNames);
    return finish(std::move(object), root, error);
}

ErrorPtr KeyedArchive::unarchivedError(const Value& archive, ErrorPtr* error)
{
    KeyedDecoder root{Dictionary{}};
    auto object = root.errorFromValue(archive, "archive root");
    return finish(std::move(object), root, error);
}

void KeyedArchive::registerClass(const std::string& className, Factory factory)
{
    auto& r = registry();
    std::lock_guard guard(r.lock);
    // A later registration under the same name replaces the earlier one.
    r.factories[className] = std::move(factory);
}

KeyedArchive::Factory KeyedArchive::factoryForClass(const std::string& className)
{
    auto& r = registry();
    std::lock_guard guard(r.lock);
    auto it = r.factories.find(className);
    // Returned by value, so the factory can run after the lock is released.
    return it == r.factories.end() ? Factory() : it->second;
}

}
