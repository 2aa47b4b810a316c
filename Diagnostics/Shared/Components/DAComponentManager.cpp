/*
 * Builds the list of probes once and turns it into a profile on request. A profile call copies the
 * list, drops what the filter rejects, asks the rest whether they are present and collects their
 * dictionaries. Filtering comes first, so a rejected component is not asked for its presence.
 * m_profileMutex is held for the whole profile call, m_componentsMutex only while the list is
 * copied or replaced.
 */
#include <Diagnostics/Shared/Components/DAComponentManager.h>

#include <Core/Once.h>
#include <Diagnostics/Shared/Components/DAComponentLog.h>
#include <Diagnostics/Shared/Engine/DAVocabulary.h>

namespace {

// Guards the s_shared pointer; s_sharedOnce makes sure that it is filled once between resets.
std::mutex s_sharedMutex;
core::Once s_sharedOnce;
std::shared_ptr<DAComponentManager> s_shared;

core::Value textOrNull(const std::optional<std::string>& text)
{
    return text ? core::Value(*text) : core::Value::null();
}

}

std::shared_ptr<DAComponentManager> DAComponentManager::sharedInstance()
{
    // The lock is taken inside the block and again after it, in separate scopes, because
    // std::mutex is not recursive.
    s_sharedOnce.call([] {
        std::lock_guard lock(s_sharedMutex);
        s_shared = create();
    });
    std::lock_guard lock(s_sharedMutex);
    return s_shared;
}

void DAComponentManager::resetSharedInstanceForTesting()
{
    // A caller that still holds the old manager keeps it alive through its shared_ptr; later
    // sharedInstance calls give another one.
    std::lock_guard lock(s_sharedMutex);
    s_shared.reset();
    s_sharedOnce.resetForTesting();
}

std::shared_ptr<DAComponentManager> DAComponentManager::create()
{
    return std::make_shared<DAComponentManager>();
}

DAComponentManager::DAComponentManager()
{
    // The order of these calls becomes the order of the profile answer. addComponent returns the
    // concrete type, so each probe sits in a named member and, as a DAComponent, in the list.
    Components array;
    m_audioCodec = addComponent(std::make_shared<DAAudioComponent>(std::string(DAIdentifierCodec)), array);
    m_audio = addComponent(std::make_shared<DAAudioComponent>(), array);
    m_bluetooth = addComponent(std::make_shared<DABluetoothComponent>(), array);
    m_system = addComponent(std::make_shared<DASystemComponent>(), array);
    m_MLB = addComponent(std::make_shared<DAMLBComponent>(), array);
    m_WiFi = addComponent(std::make_shared<DAWiFiComponent>(), array);
    m_storage = addComponent(std::make_shared<DAStorageComponent>(), array);
    m_display = addComponent(std::make_shared<DADisplayComponent>(), array);
    m_temperature =
        addComponent(std::make_shared<DATemperatureSensorComponent>(std::string(DAIdentifierTemperature)), array);
    m_rotackButton = addComponent(std::make_shared<DAButtonComponent>(std::string(DAIdentifierRotack)), array);
    m_sideButton = addComponent(std::make_shared<DAButtonComponent>(std::string(DAIdentifierSide)), array);
    m_rotack = addComponent(std::make_shared<DARotackComponent>(), array);
    m_heartRate = addComponent(std::make_shared<DAHeartRateSensorComponent>(), array);
    m_multiTouch = addComponent(std::make_shared<DAMultiTouchComponent>(), array);
    m_battery = addComponent(std::make_shared<DABatteryComponent>(), array);
    m_gyro = addComponent(std::make_shared<DAGyroComponent>(), array);
    m_Fennick = addComponent(std::make_shared<DAFennickComponent>(), array);
    m_compass = addComponent(std::make_shared<DACompassComponent>(), array);
    m_accelerometer = addComponent(std::make_shared<DAAccelerometerComponent>(), array);
    m_ambientLight = addComponent(std::make_shared<DAAmbientLightSensorComponent>(), array);
    m_pressel = addComponent(std::make_shared<DAPresselComponent>(), array);
    m_hapticEngine = addComponent(std::make_shared<DAAudioComponent>(std::string(DAIdentifierHapticEngine)), array);
    m_components = std::move(array);
}

DAComponentManager::Components DAComponentManager::components() const
{
    // Returns a copy, so a caller can walk it while setComponents swaps the list. The probes
    // themselves are shared, not copied.
    std::lock_guard lock(m_componentsMutex);
    return m_components;
}

void DAComponentManager::setComponents(Components components)
{
    std::lock_guard lock(m_componentsMutex);
    m_components = std::move(components);
}

bool DAComponentManager::filterKeeps(const core::Dictionary& filter, const DAComponent& component)
{
    auto type = component.type();
    // A component without a type has no key to look up, so a non-empty filter drops it.
    const core::Value* wanted = type ? filter.find(*type) : nullptr;
    if (!wanted)
        return false;
    // Only a string or the null value can equal an identifier.
    if (!wanted->isString() && !wanted->isNull())
        return false;
    // A filter holds one value per type: {"Audio": "Codec"} keeps the codec but not the haptic
    // engine, and {"Audio": null} keeps just the audio component without an identifier.
    return *wanted == textOrNull(component.identifier());
}

core::Array DAComponentManager::profile()
{
    return profileWithFilter(std::optional<core::Dictionary>());
}

core::Array DAComponentManager::profileWithFilter(const core::Dictionary& filter)
{
    // The explicit optional selects the other overload; passing the dictionary as it is would call
    // this method again without end.
    return profileWithFilter(std::optional<core::Dictionary>(filter));
}

core::Array DAComponentManager::profileWithFilter(const std::optional<core::Dictionary>& filter)
{
    // Held until the return. The mutex is not recursive, so a probe must not ask this manager for
    // a profile from within isPresent or profile.
    std::lock_guard lock(m_profileMutex);
    auto log = DAComponentLog();
    // An empty dictionary counts as no filter; taken literally it would match no type and drop
    // every component.
    const bool filtering = filter && !filter->empty();
    core::MutableArray result;
    for (const auto& component : components()) {
        if (!component)
            continue;
        if (filtering && !filterKeeps(*filter, *component))
            continue;
        const core::Value type = textOrNull(component->type());
        const core::Value identifier = textOrNull(component->identifier());
        log.log("[Profile] Checking presence of component: %@:%@", type, identifier);
        if (!component->isPresent()) {
            log.log("[Profile] Skipping component (not present): %@:%@", type, identifier);
            continue;
        }
        auto entry = component->profile();
        // A component can pass the presence check and still have no profile. That is logged as an
        // error, unlike plain absence.
        if (!entry) {
            log.error("[Profile] Skipping component (missing profile): %@:%@", type, identifier);
            continue;
        }
        core::Dictionary built = entry->build();
        log.log("[Profile] Adding component: %@:%@ - %@", type, identifier, core::Value(built));
        result.append(std::move(built));
    }
    return result.build();
}

std::optional<std::string> DAComponentManager::serialNumber()
{
    // Asks the member rather than the list, so the answer stays the same after setComponents.
    return m_system->serialNumber();
}

std::optional<std::string> DAComponentManager::marketingName()
{
    return m_system->marketingName();
}
