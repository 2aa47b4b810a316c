/*
 * Reads the fields of one archived object by key and refuses a value whose kind or class the
 * caller did not ask for. Plain fields are checked against a kind, and objects against the allowed
 * class names before any of their fields are read. Decoders for nested objects share one state
 * with their parent, so the first failure at any depth is the one reported. A read gives an empty
 * result both for a missing key and for a refused value; only failed() tells them apart.
 */
#include <Core/KeyedDecoder.h>

#include <Core/KeyedArchive.h>
#include <algorithm>

namespace core {

// A root decoder starts a new failure state; a nested one is given its parent's through the
// constructor below.
KeyedDecoder::KeyedDecoder(Dictionary fields) : KeyedDecoder(std::move(fields), std::make_shared<State>()) {}

KeyedDecoder::KeyedDecoder(Dictionary fields, std::shared_ptr<State> state)
    : m_fields(std::move(fields)), m_state(std::move(state))
{
}

const Value* KeyedDecoder::lookup(std::string_view key) const
{
    // A field "$class" is looked up as "$$class", so a read by key cannot reach the class marker.
    // The empty test comes first because front() needs at least one character.
    if (!key.empty() && key.front() == '$')
        return m_fields.find(KeyedArchiveFormat::fieldKey(key));
    return m_fields.find(key);
}

void KeyedDecoder::fail(int64_t code, std::string_view where, const std::string& what)
{
    // The first failure is kept. When a wrong field makes a reader give up, the later Unreadable
    // does not replace the TypeMismatch that caused it.
    if (failed())
        return;
    m_state->error = Error::create(KeyedArchiveFormat::kErrorDomain, code,
                                   "cannot read \"" + std::string(where) + "\" from the archive: " + what);
}

void KeyedDecoder::failWithError(ErrorPtr error)
{
    if (!failed() && error)
        m_state->error = std::move(error);
}

void KeyedDecoder::failUnreadable(const std::string& className, std::string_view where)
{
    fail(KeyedArchiveFormat::Unreadable, where, "the fields of a " + className + " are not readable");
}

// Returns the stored value, or null when the key is missing or the value is refused; only the
// refusal records a failure. A wrapped dictionary is returned still wrapped.
const Value* KeyedDecoder::typed(std::string_view key, ValueKind kind)
{
    const Value* v = lookup(key);
    if (!v)
        return nullptr;
    // An archived object is stored as a dictionary, so its kind alone would let it pass for a
    // plain one. The class name is what gives it away.
    const std::string* name = KeyedArchiveFormat::className(*v);
    if (name && *name == KeyedArchiveFormat::kPlainClass)
        name = nullptr;   // a wrapped plain dictionary
    if (v->kind() != kind || name) {
        fail(KeyedArchiveFormat::TypeMismatch, key,
             std::string("expected ") + kindName(kind) + ", found " + (name ? "an object of class " + *name : kindName(v->kind())));
        return nullptr;
    }
    return v;
}

std::optional<int64_t> KeyedDecoder::decodeInteger(std::string_view key)
{
    auto* v = typed(key, ValueKind::Integer);
    // typed() has already checked the kind, so the pointer from ifInteger() can be dereferenced.
    // The other scalar reads rely on the same check.
    return v ? std::optional(*v->ifInteger()) : std::nullopt;
}

std::optional<double> KeyedDecoder::decodeReal(std::string_view key)
{
    auto* v = typed(key, ValueKind::Real);
    return v ? std::optional(*v->ifReal()) : std::nullopt;
}

std::optional<Value> KeyedDecoder::decodeNumber(std::string_view key)
{
    const Value* v = lookup(key);
    if (!v)
        return std::nullopt;
    if (!v->isNumber()) {
        fail(KeyedArchiveFormat::TypeMismatch, key, std::string("expected a number, found ") + kindName(v->kind()));
        return std::nullopt;
    }
    return *v;
}

std::optional<bool> KeyedDecoder::decodeBool(std::string_view key)
{
    auto* v = typed(key, ValueKind::Boolean);
    return v ? std::optional(*v->ifBoolean()) : std::nullopt;
}

std::optional<std::string> KeyedDecoder::decodeString(std::string_view key)
{
    auto* v = typed(key, ValueKind::String);
    return v ? std::optional(*v->ifString()) : std::nullopt;
}

std::optional<Data> KeyedDecoder::decodeData(std::string_view key)
{
    auto* v = typed(key, ValueKind::Data);
    return v ? std::optional(*v->ifData()) : std::nullopt;
}

std::optional<Date> KeyedDecoder::decodeDate(std::string_view key)
{
    auto* v = typed(key, ValueKind::Date);
    return v ? std::optional(*v->ifDate()) : std::nullopt;
}

std::optional<Value> KeyedDecoder::decodeValue(std::string_view key, ValueKindSet allowed)
{
    const Value* v = lookup(key);
    if (!v)
        return std::nullopt;
    std::string why;
    auto plain = KeyedArchiveFormat::loadedPlain(*v, allowed, why);
    if (!plain)
        fail(KeyedArchiveFormat::TypeMismatch, key, why);
    return plain;
}

std::optional<Array> KeyedDecoder::decodeArray(std::string_view key, ValueKindSet allowed)
{
    // typed() checks the outer kind and turns away objects; decodeValue then checks the contents
    // at every depth and removes wrappers. The dictionary read below works in the same two steps.
    if (!typed(key, ValueKind::Array))
        return std::nullopt;
    auto v = decodeValue(key, allowed);
    return v ? std::optional(*v->ifArray()) : std::nullopt;
}

std::optional<Dictionary> KeyedDecoder::decodeDictionary(std::string_view key, ValueKindSet allowed)
{
    if (!typed(key, ValueKind::Dictionary))
        return std::nullopt;
    auto v = decodeValue(key, allowed);
    return v ? std::optional(*v->ifDictionary()) : std::nullopt;
}

const Dictionary* KeyedDecoder::objectFields(const Value& v, std::string_view where,
                                             const std::function<bool(const std::string&)>& allowed)
{
    // After a failure no further object is started, since the result will be discarded anyway.
    if (failed())
        return nullptr;
    const std::string* name = KeyedArchiveFormat::className(v);
    // A "$plain" wrapper has a class name but is a plain value, so it is a type mismatch and not a
    // class that is not allowed.
    if (!name || *name == KeyedArchiveFormat::kPlainClass) {
        fail(KeyedArchiveFormat::TypeMismatch, where, std::string("expected an object, found ") + kindName(v.kind()));
        return nullptr;
    }
    if (!allowed(*name)) {
        fail(KeyedArchiveFormat::ClassNotAllowed, where, "an object of class " + *name + " is not allowed here");
        return nullptr;
    }
    return v.ifDictionary();
}

// Checks only that the field is an array. The caller must still check each element as an object.
const Array* KeyedDecoder::arrayOfObjects(std::string_view key)
{
    const Value* v = typed(key, ValueKind::Array);
    return v ? v->ifArray() : nullptr;
}

std::shared_ptr<KeyedCoding> KeyedDecoder::objectOfClasses(const Value& v, std::string_view where,
                                                           const std::vector<std::string>& classNames)
{
    const Dictionary* fields = objectFields(v, where, [&](const std::string& found) {
        return std::find(classNames.begin(), classNames.end(), found) != classNames.end();
    });
    if (!fields)
        return nullptr;
    const std::string& name = *KeyedArchiveFormat::className(v);
    // The name has passed the allowed list by now, so an archive cannot pick a registered class
    // that the caller did not list.
    Factory factory = KeyedArchive::factoryForClass(name);
    if (!factory) {
        fail(KeyedArchiveFormat::UnknownClass, where, "no reader is registered for class " + name);
        return nullptr;
    }
    KeyedDecoder nested(*fields, m_state);
    return finished(factory(nested), name, where);
}

std::shared_ptr<KeyedCoding> KeyedDecoder::decodeObjectOfClasses(std::string_view key,
                                                                 const std::vector<std::string>& classNames)
{
    const Value* v = lookup(key);
    return v ? objectOfClasses(*v, key, classNames) : nullptr;
}

ErrorPtr KeyedDecoder::errorFromValue(const Value& v, std::string_view where)
{
    const std::string name(KeyedArchiveFormat::kErrorClass);
    const Dictionary* fields = objectFields(v, where, [&](const std::string& found) { return found == name; });
    if (!fields)
        return nullptr;
    KeyedDecoder nested(*fields, m_state);
    auto domain = nested.decodeString("domain");
    auto code = nested.decodeInteger("code");
    auto description = nested.decodeString("description");
    auto userInfo = nested.decodeDictionary("userInfo");
    ErrorPtr error;
    // Domain and code are required. A missing description becomes empty text and missing user info
    // an empty dictionary.
    if (domain && code)
        error = Error::create(*domain, *code, description.value_or(""), userInfo.value_or(Dictionary{}));
    return finished(std::move(error), name, where);
}

ErrorPtr KeyedDecoder::decodeError(std::string_view key)
{
    const Value* v = lookup(key);
    return v ? errorFromValue(*v, key) : nullptr;
}

std::optional<std::vector<ErrorPtr>> KeyedDecoder::decodeArrayOfErrors(std::string_view key)
{
    const Array* a = arrayOfObjects(key);
    if (!a)
        return std::nullopt;
    std::vector<ErrorPtr> out;
    out.reserve(a->size());
    for (const Value& item : *a) {
        // Elements are reported under the key of the array, without their index. One refused
        // element drops the whole array, while an empty array gives a present, empty vector.
        ErrorPtr error = errorFromValue(item, key);
        if (!error)
            return std::nullopt;
        out.push_back(std::move(error));
    }
    return out;
}

}
