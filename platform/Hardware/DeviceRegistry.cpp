/*
 * Builds and searches trees of registry entries, one tree per named plane. A profile section is
 * read top down, each entry being attached to its parent before its children are read. Matching
 * flattens all planes into one depth-first list and tests each entry against a dictionary.
 * Iterators are tied to a generation number that rises with every change to a plane or tree, so a
 * walk begun earlier can tell that it is stale. The mutex is not recursive: methods that hold it
 * must not call others that take it.
 */
#include <Hardware/DeviceRegistry.h>
#include <Hardware/ProfileNode.h>
#include <Hardware/SharedInstance.h>

#include <algorithm>

namespace hw {

namespace {

// The static is built on first call, so its use does not depend on the order in which source files
// are initialised.
SharedInstance<DeviceRegistry>& instance()
{
    static SharedInstance<DeviceRegistry> shared;
    return shared;
}

// Names an entry answers to: its own name, its "name" property and its "compatible" names.
std::vector<std::string> namesOf(const RegistryEntry& entry)
{
    std::vector<std::string> names{entry.name()};
    // Splits data into names at zero bytes: 'a', 'b', 0, 'c', 0 gives "ab" and "c".
    auto addBytes = [&](const core::Data& data) {
        std::string current;
        for (uint8_t b : data.vector()) {
            if (b == 0) {
                // Two zeros in a row, or padding at the end, must not add an empty name.
                if (!current.empty())
                    names.push_back(current);
                current.clear();
            } else {
                current.push_back(static_cast<char>(b));
            }
        }
        // The last name counts even when no zero byte ends it.
        if (!current.empty())
            names.push_back(current);
    };
    // A property can hold one string, zero-separated data or an array. Elements of an array that
    // are not strings are passed over.
    auto add = [&](const RegistryValue& value) {
        if (const std::string* s = value.ifString())
            names.push_back(*s);
        else if (const core::Data* d = value.ifData())
            addBytes(*d);
        else if (const auto* list = value.ifArray())
            for (const auto& element : *list)
                if (const std::string* s = element.ifString())
                    names.push_back(*s);
    };
    if (auto name = entry.property("name"))
        add(*name);
    if (auto compatible = entry.property("compatible"))
        add(*compatible);
    return names;
}

// A missing property equals nothing. Kinds count as well as contents: a stored true does not match
// an expected 1.
bool propertyEquals(const RegistryEntry& entry, const std::string& key, const core::Value& expected)
{
    auto actual = entry.property(key);
    return actual && actual->toValue() == expected;
}

// Reads one entry and, by recursion, everything below it. The nesting of the JSON thus becomes the
// nesting of the tree, and children keep their order in the profile.
std::shared_ptr<RegistryEntry> readEntry(const ProfileNode& node, DeviceRegistry& registry,
                                         const std::shared_ptr<RegistryEntry>& parent)
{
    node.allowOnly({"class", "name", "superclasses", "properties", "propertiesReadable", "children"});
    std::string className = node.member("class").string();
    if (className.empty())
        node.member("class").fail("expected a class name, found an empty string");
    // The class name stands in for a missing name. It has to be copied here, because className is
    // moved from when the entry is created.
    std::string name = node.has("name") ? node.member("name").string() : className;
    std::vector<std::string> superclasses;
    if (auto list = node.optionalMember("superclasses"))
        list->forEachElement([&](const ProfileNode& n) { superclasses.push_back(n.string()); });
    RegistryValue::Entries properties;
    if (auto props = node.optionalMember("properties"))
        props->forEachMember([&](const std::string& key, const ProfileNode& value) {
            properties.emplace_back(key, RegistryValue::fromProfile(value));
        });
    auto entry = RegistryEntry::create(std::move(className), std::move(name), std::move(properties),
                                       std::move(superclasses));
    if (auto readable = node.optionalMember("propertiesReadable"))
        entry->setPropertiesReadable(readable->boolean());
    // The entry joins the tree before its children do, so they are attached to a parent that
    // already has its own place.
    registry.attach(parent, entry);
    if (auto children = node.optionalMember("children"))
        children->forEachElement([&](const ProfileNode& child) { readEntry(child, registry, entry); });
    return entry;
}

}

std::shared_ptr<DeviceRegistry> DeviceRegistry::shared()
{
    return instance().get();
}

void DeviceRegistry::setShared(std::shared_ptr<DeviceRegistry> registry)
{
    instance().set(std::move(registry));
}

// Iterators are made with shared_from_this, which needs a registry owned by a shared_ptr. A
// registry built on the stack would throw std::bad_weak_ptr there.
std::shared_ptr<DeviceRegistry> DeviceRegistry::create()
{
    return std::make_shared<DeviceRegistry>();
}

std::shared_ptr<DeviceRegistry> DeviceRegistry::fromProfile(const core::DeviceProfile& profile, core::ErrorPtr* error)
{
    auto make = [] { return create(); };
    return load(profile, "registry", error, make, [&](auto& registry, const ProfileNode& section) {
        section.allowOnly({"planes"});
        section.member("planes").forEachElement([&](const ProfileNode& plane) {
            plane.allowOnly({"name", "entries"});
            std::string name = plane.member("name").string();
            // addPlane returns the existing root for a known name, so without this check a second
            // plane "A" would silently merge its entries into the first.
            if (registry->planeRoot(name))
                plane.member("name").fail("plane \"" + name + "\" given twice");
            auto root = registry->addPlane(name);
            if (auto entries = plane.optionalMember("entries"))
                entries->forEachElement([&](const ProfileNode& entry) { readEntry(entry, *registry, root); });
        });
    });
}

// Planes sit in a vector, not a map, so matching visits them in the order they were added. The
// generation rises only when a plane is really new.
std::shared_ptr<RegistryEntry> DeviceRegistry::addPlane(const std::string& name)
{
    std::lock_guard lock(m_mutex);
    for (const auto& [planeName, root] : m_planes)
        if (planeName == name)
            return root;
    auto root = RegistryEntry::create("RegistryRoot", name);
    m_planes.emplace_back(name, root);
    ++m_generation;
    return root;
}

std::shared_ptr<RegistryEntry> DeviceRegistry::planeRoot(const std::string& name) const
{
    std::lock_guard lock(m_mutex);
    for (const auto& [planeName, root] : m_planes)
        if (planeName == name)
            return root;
    return {};
}

std::vector<std::string> DeviceRegistry::planeNames() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> names;
    for (const auto& plane : m_planes)
        names.push_back(plane.first);
    return names;
}

// Moves the child with everything below it. The check climbs from the new parent to its root and
// gives up if it meets the child, which also covers parent == child. With gyro below arm-io,
// attaching arm-io to gyro is dropped and the generation stays as it was.
void DeviceRegistry::attach(const std::shared_ptr<RegistryEntry>& parent, const std::shared_ptr<RegistryEntry>& child)
{
    if (!parent || !child)
        return;
    // An entry cannot become its own descendant: the tree stays a tree.
    for (auto up = parent; up; up = up->parent())
        if (up == child)
            return;
    std::lock_guard lock(m_mutex);
    // Leaving the old parent first keeps the entry in one child list at a time; otherwise a walk
    // would yield it twice.
    if (auto old = child->parent())
        old->removeChild(child.get());
    parent->addChild(child);
    child->m_parent = parent;
    ++m_generation;
}

// The entry keeps its own children, so a whole subtree can be taken out and attached elsewhere.
// The generation rises even if the entry had no parent.
void DeviceRegistry::detach(const std::shared_ptr<RegistryEntry>& entry)
{
    if (!entry)
        return;
    std::lock_guard lock(m_mutex);
    if (auto parent = entry->parent())
        parent->removeChild(entry.get());
    entry->m_parent.reset();
    ++m_generation;
}

int32_t DeviceRegistry::createIterator(const std::string& plane, bool recursive,
                                       std::shared_ptr<RegistryIterator>* out) const
{
    if (!out)
        return kReturnBadArgument;
    // planeRoot takes and releases the mutex itself. On failure *out is left untouched. The
    // recursive flag is passed on twice, since a recursive walk of a plane also yields the root
    // itself, which childIterator never asks for.
    auto root = planeRoot(plane);
    if (!root)
        return kReturnNotFound;
    *out = std::make_shared<RegistryIterator>(shared_from_this(), root, recursive, recursive);
    return kReturnSuccess;
}

std::shared_ptr<RegistryIterator> DeviceRegistry::childIterator(const std::shared_ptr<RegistryEntry>& entry,
                                                                 bool recursive) const
{
    if (!entry)
        return {};
    return std::make_shared<RegistryIterator>(shared_from_this(), entry, recursive, false);
}

std::vector<std::shared_ptr<RegistryEntry>> DeviceRegistry::allEntries() const
{
    std::vector<std::shared_ptr<RegistryEntry>> out;
    for (const auto& name : planeNames()) {
        // Matching is no walk of the caller's: it must not use up the steps of the test hook.
        auto root = planeRoot(name);
        if (!root)
            continue;
        // An explicit stack gives the depth-first order without recursion.
        std::vector<std::shared_ptr<RegistryEntry>> stack{root};
        while (!stack.empty()) {
            auto entry = stack.back();
            stack.pop_back();
            out.push_back(entry);
            auto children = entry->children();
            // Children are pushed last to first, so the first child is popped next: for children
            // a, b the stack yields a, all below a, then b.
            for (auto c = children.rbegin(); c != children.rend(); ++c)
                stack.push_back(*c);
        }
    }
    return out;
}

// Every key must hold, so the first that fails ends the test and an empty dictionary matches. A
// value of the wrong kind under one of the three special keys is a mismatch, not an error.
bool DeviceRegistry::matches(const RegistryEntry& entry, const core::Dictionary& matching)
{
    for (const auto& [key, value] : matching) {
        if (key == "ProviderClass") {
            const std::string* cls = value.ifString();
            if (!cls || !entry.conformsTo(*cls))
                return false;
        } else if (key == "NameMatch") {
            std::vector<std::string> wanted;
            if (const std::string* s = value.ifString())
                wanted.push_back(*s);
            else if (const core::Array* list = value.ifArray())
                for (const auto& v : *list)
                    if (const std::string* s = v.ifString())
                        wanted.push_back(*s);
            // One common name is enough. If the value held no string at all, wanted is empty and
            // any_of gives false.
            auto names = namesOf(entry);
            bool any = std::any_of(wanted.begin(), wanted.end(), [&](const std::string& w) {
                return std::find(names.begin(), names.end(), w) != names.end();
            });
            if (!any)
                return false;
        } else if (key == "PropertyMatch") {
            const core::Dictionary* props = value.ifDictionary();
            if (!props)
                return false;
            for (const auto& [pkey, pvalue] : *props)
                if (!propertyEquals(entry, pkey, pvalue))
                    return false;
        } else if (!propertyEquals(entry, key, value)) {
            return false;
        }
    }
    return true;
}

// Gives the front of what matchingServices would return. Plane roots are in the list but are
// skipped by their class, or an empty dictionary would find a root first.
std::shared_ptr<RegistryEntry> DeviceRegistry::matchingService(const core::Dictionary& matching) const
{
    for (const auto& entry : allEntries())
        if (entry->className() != "RegistryRoot" && matches(*entry, matching))
            return entry;
    return {};
}

std::vector<std::shared_ptr<RegistryEntry>> DeviceRegistry::matchingServices(const core::Dictionary& matching) const
{
    std::vector<std::shared_ptr<RegistryEntry>> out;
    for (const auto& entry : allEntries())
        if (entry->className() != "RegistryRoot" && matches(*entry, matching))
            out.push_back(entry);
    return out;
}

core::Dictionary DeviceRegistry::matchingForClass(const std::string& className)
{
    return core::Dictionary{{"ProviderClass", className}};
}

core::Dictionary DeviceRegistry::matchingForName(const std::string& name)
{
    return core::Dictionary{{"NameMatch", core::Array{name}}};
}

// Raises the generation without touching the tree. It is atomic, so no lock is needed.
void DeviceRegistry::invalidateIterators()
{
    ++m_generation;
}

void DeviceRegistry::invalidateIteratorsAfterSteps(int steps)
{
    if (steps <= 0)
        invalidateIterators();
    else
        m_stepsUntilInvalidation = steps;
}

// Counts down one step of the test hook. With 3 set, two steps leave 2 and then 1, and the third
// raises the generation.
void DeviceRegistry::noteStep() const
{
    int remaining = m_stepsUntilInvalidation.load();
    while (remaining > 0) {
        // A failed exchange reloads remaining, so the loop tries again with the fresh count, or
        // ends if another thread has used up the last step.
        if (m_stepsUntilInvalidation.compare_exchange_weak(remaining, remaining - 1)) {
            if (remaining == 1) {
                // Back to the idle value: the hook fires once and later steps count nothing.
                m_stepsUntilInvalidation = -1;
                ++m_generation;
            }
            return;
        }
    }
}

}
