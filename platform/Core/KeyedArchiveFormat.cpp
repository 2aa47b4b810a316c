/*
 * Keeps plain dictionaries distinguishable from archived objects, which are dictionaries marked by
 * a class key. On storing, a plain dictionary that happens to hold that key is put inside a
 * wrapper with a marker of its own; on loading, check validates the whole tree first and unwrapped
 * then takes the wrappers off. Both directions return the value as it is when no wrapper is
 * involved.
 */
#include <Core/KeyedArchiveFormat.h>

#include <vector>

namespace core {

std::string ValueKindSet::description() const
{
    std::string out;
    // Relies on the kinds being numbered from zero with Dictionary as the last; a kind added after
    // it would be left out of the text.
    for (unsigned k = 0; k <= static_cast<unsigned>(ValueKind::Dictionary); ++k) {
        if (!contains(static_cast<ValueKind>(k)))
            continue;
        if (!out.empty())
            out += ", ";
        out += kindName(static_cast<ValueKind>(k));
    }
    return out.empty() ? "nothing" : out;
}

std::string KeyedArchiveFormat::fieldKey(std::string_view key)
{
    std::string out;
    out.reserve(key.size() + 1);
    // Doubling a leading '$' keeps field names apart from names with a single one: "$x" becomes
    // "$$x", while "x" stays as it is.
    if (!key.empty() && key.front() == '$')
        out += '$';
    out.append(key);
    return out;
}

const std::string* KeyedArchiveFormat::className(const Value& v)
{
    const Dictionary* d = v.ifDictionary();
    if (!d || d->empty())
        return nullptr;
    const auto& first = d->entries().front();
    // The marker counts only as the first entry here, whereas dictionaryHasClassKey finds it at
    // any position.
    if (first.first != kClassKey)
        return nullptr;
    return first.second.ifString();
}

namespace {

bool dictionaryHasClassKey(const Dictionary& d) { return d.contains(KeyedArchiveFormat::kClassKey); }

bool needsWrapping(const Value& v)
{
    if (const Array* a = v.ifArray()) {
        for (const Value& item : *a)
            if (needsWrapping(item))
                return true;
    } else if (const Dictionary* d = v.ifDictionary()) {
        if (dictionaryHasClassKey(*d))
            return true;
        for (const auto& entry : *d)
            if (needsWrapping(entry.second))
                return true;
    }
    return false;
}

Value wrapped(const Value& v)
{
    if (const Array* a = v.ifArray()) {
        std::vector<Value> items;
        items.reserve(a->size());
        for (const Value& item : *a)
            items.push_back(wrapped(item));
        return Array(std::move(items));
    }
    if (const Dictionary* d = v.ifDictionary()) {
        std::vector<Dictionary::Entry> entries;
        entries.reserve(d->size());
        for (const auto& [key, item] : *d)
            entries.emplace_back(key, wrapped(item));
        Value inner = Dictionary(std::move(entries));
        // Decided on the original dictionary, after its items were wrapped. With class key K and
        // value key V, {K: 1} becomes {K: kPlainClass, V: {K: 1}}.
        if (!dictionaryHasClassKey(*d))
            return inner;
        return Dictionary{{std::string(KeyedArchiveFormat::kClassKey), std::string(KeyedArchiveFormat::kPlainClass)},
                          {std::string(KeyedArchiveFormat::kPlainValueKey), inner}};
    }
    return v;
}

// Checks a stored plain value; sets `changed` when a wrapper has to be taken off somewhere inside.
bool check(const Value& v, ValueKindSet allowed, std::string& why, bool& changed)
{
    // Applied at every level, so an array of integers needs both Array and Integer in the allowed
    // set.
    if (!allowed.contains(v.kind())) {
        why = std::string("a value of kind ") + kindName(v.kind()) + " where only " + allowed.description() +
              " may be";
        return false;
    }
    if (const Array* a = v.ifArray()) {
        for (const Value& item : *a)
            if (!check(item, allowed, why, changed))
                return false;
        return true;
    }
    const Dictionary* d = v.ifDictionary();
    if (!d)
        return true;
    if (const Value* marker = d->find(KeyedArchiveFormat::kClassKey)) {
        const Value* inner = d->find(KeyedArchiveFormat::kPlainValueKey);
        if (!(marker->ifString() && *marker->ifString() == KeyedArchiveFormat::kPlainClass)) {
            why = "an archived object where a plain value must be";
            return false;
        }
        // The inner dictionary must itself hold the class key, because wrapped adds a wrapper for
        // no other reason.
        if (d->size() != 2 || !inner || !inner->ifDictionary() ||
            !dictionaryHasClassKey(*inner->ifDictionary())) {
            why = "a malformed plain-dictionary wrapper";
            return false;
        }
        changed = true;
        // Go on with the inner entries directly: passing the inner dictionary to check would take
        // its class key for a marker. The wrapper's own marker string is thus not held to the
        // allowed kinds.
        d = inner->ifDictionary();
    }
    for (const auto& entry : *d)
        if (!check(entry.second, allowed, why, changed))
            return false;
    return true;
}

// Call only on a value that check has accepted, since the wrapper's contents are dereferenced
// without a test.
Value unwrapped(const Value& v)
{
    if (const Array* a = v.ifArray()) {
        std::vector<Value> items;
        items.reserve(a->size());
        for (const Value& item : *a)
            items.push_back(unwrapped(item));
        return Array(std::move(items));
    }
    const Dictionary* d = v.ifDictionary();
    if (!d)
        return v;
    if (d->contains(KeyedArchiveFormat::kClassKey))
        d = d->find(KeyedArchiveFormat::kPlainValueKey)->ifDictionary();   // checked before
    std::vector<Dictionary::Entry> entries;
    entries.reserve(d->size());
    for (const auto& [key, item] : *d)
        entries.emplace_back(key, unwrapped(item));
    return Dictionary(std::move(entries));
}

}

Value KeyedArchiveFormat::storedPlain(const Value& v) { return needsWrapping(v) ? wrapped(v) : v; }

std::optional<Value> KeyedArchiveFormat::loadedPlain(const Value& stored, ValueKindSet allowed, std::string& why)
{
    bool changed = false;
    if (!check(stored, allowed, why, changed))
        return std::nullopt;
    return changed ? unwrapped(stored) : stored;
}

}
