/*
 * Answers a presence check with a numeric code, 0 meaning present, and picks the probe by
 * identifier. The haptic engine's identifier leads to a search for registry names; another
 * identifier, or none, leads to the codec service and its ping.
 */
#include <Diagnostics/Shared/Components/DAAudioComponent.h>

#include <Diagnostics/Shared/Components/DAComponentLog.h>
#include <Diagnostics/Shared/Components/DARegistryUtilities.h>
#include <Diagnostics/Shared/Engine/DAVocabulary.h>
#include <Hardware/DeviceRegistry.h>

std::optional<std::string> DAAudioComponent::type() const
{
    return DATypeAudio;
}

core::Value DAAudioComponent::checkPresence()
{
    if (identifier() == DAIdentifierHapticEngine)
        return checkHapticEnginePresence();
    return checkAudioSystemPresence();
}

core::Value DAAudioComponent::checkAudioSystemPresence()
{
    auto codec = hw::DeviceRegistry::shared()->matchingService(
        core::Dictionary{{"ProviderClass", "TamberEmbeddedAudio"}, {"CodecUID", "Codec"}});
    auto log = DAComponentLog();
    if (!codec) {
        log.error("Audio NOT found. Cannot find TamberEmbeddedAudio service.");
        return core::Value(2002);
    }
    auto ping = codec->property("Ping");
    // Only a boolean true counts as an answer. A missing ping, or the number 1, ends in 2001 just
    // as false does.
    if (ping && ping->kind() == hw::RegistryValue::Kind::Boolean && ping->ifBoolean().value_or(false))
        return core::Value(0);
    log.error("Audio NOT found. Codec ping failed.");
    return core::Value(2001);
}

core::Value DAAudioComponent::checkHapticEnginePresence()
{
    // Either actuator name is enough by itself; the pair below is looked up only when both are
    // missing.
    if (isRegistryNamePresent("audio-actuator") || isRegistryNamePresent("audio-actuator0"))
        return core::Value(0);
    const bool first = isRegistryNamePresent("pellam");
    const bool second = isRegistryNamePresent("lorni-arc");
    // With the full pair ruled out here, each test below means that exactly one is there: "pellam"
    // alone gives 2004.
    if (first && second)
        return core::Value(0);
    if (first)
        return core::Value(2004);
    if (second)
        return core::Value(2003);
    return core::Value(900);
}
