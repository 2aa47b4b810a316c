/*
 * Decides from the device registry whether a display is there, and describes it from the device
 * answers and the main framebuffer. checkPresence() depends on the registry alone, while profile()
 * joins zoomed() and serialNumber() with the base entries. A zoom state or serial number that
 * cannot be read becomes false or null, so the profile has both keys either way.
 */
#include <Diagnostics/Shared/Components/DADisplayComponent.h>

#include <Diagnostics/Shared/Components/DAComponentLog.h>
#include <Diagnostics/Shared/Components/DADeviceAnswer.h>
#include <Diagnostics/Shared/Components/DARegistryUtilities.h>
#include <Diagnostics/Shared/Engine/DAValueUtilities.h>
#include <Diagnostics/Shared/Engine/DAVocabulary.h>
#include <Hardware/DeviceAnswers.h>
#include <Hardware/DeviceRegistry.h>
#include <Hardware/DisplayFramebuffer.h>
#include <array>

namespace {

// The search has room for ten entries, though one match is enough. A nonzero result from the
// search counts as no match.
bool registryNamed(const char* name)
{
    std::shared_ptr<hw::RegistryEntry> found[10];
    int count = 0;
    return findRegistryEntriesWithProperty("RegService:name", name, found, 10, &count) == 0 && count >= 1;
}

// The four numbers of a geometry array, or none unless it holds exactly four numbers.
std::optional<std::array<float, 4>> fourNumbers(const core::Dictionary& geometry, const char* key)
{
    const core::Value* value = geometry.find(key);
    const core::Array* list = value ? value->ifArray() : nullptr;
    if (!list || list->size() != 4)
        return std::nullopt;
    std::array<float, 4> numbers{};
    for (size_t i = 0; i < 4; ++i) {
        const core::Value& n = (*list)[i];
        // Integers and reals may be mixed, but one entry of another kind discards the whole array.
        if (!n.isInteger() && !n.isReal())
            return std::nullopt;
        numbers[i] = static_cast<float>(n.doubleValue());
    }
    return numbers;
}

}

std::optional<std::string> DADisplayComponent::type() const
{
    return DATypeDisplay;
}

core::Value DADisplayComponent::checkPresence()
{
    // Starts as absent, and a find in one of the three lookups sets 0. A later miss does not set
    // it back, so the error is logged only when all three miss.
    int code = 900;
    if (hw::DeviceRegistry::shared()->matchingService(hw::DeviceRegistry::matchingForName("DPDevice")))
        code = 0;
    if (registryNamed("lcd"))
        code = 0;
    if (registryNamed("edp"))
        code = 0;
    if (code != 0)
        DAComponentLog().error("LCD NOT found.");
    return core::Value(code);
}

bool DADisplayComponent::zoomed() const
{
    auto geometry = DADeviceAnswer::dictionary(hw::kQDDisplayGeometryQuestion);
    if (!geometry)
        return false;
    auto standard = fourNumbers(*geometry, "default");
    auto zoomed = fourNumbers(*geometry, "zoomed");
    // The default geometry only has to be well formed; its numbers take no part in the comparison
    // below.
    if (!standard || !zoomed)
        return false;
    auto framebuffer = hw::DisplayFramebuffer::openMain();
    // An empty list must leave here, because back() needs at least one element.
    if (!framebuffer || framebuffer->canvasSizes().empty())
        return false;
    const hw::CanvasSize& size = framebuffer->canvasSizes().back();
    const auto& z = *zoomed;
    // The first two numbers multiply to the width and the last two to the height: {156, 2, 195, 2}
    // matches a canvas of 312 by 390.
    return size.width == z[0] * z[1] && size.height == z[2] * z[3];
}

std::optional<std::string> DADisplayComponent::serialNumber() const
{
    auto data = DADeviceAnswer::data(hw::kQDDisplaySerialNumberQuestion);
    if (!data)
        return std::nullopt;
    for (uint8_t byte : data->vector())
        if (byte >= 0x80)
            return std::nullopt;   // not ASCII text
    return std::string(data->view());
}

std::optional<core::MutableDictionary> DADisplayComponent::profile()
{
    core::MutableDictionary entry;
    entry.set("isZoomed", zoomed());
    // Set before the base entries, which carry a serial number only when there is one; a null
    // written here therefore stays in the profile.
    entry.set(DASerialNumberKey, stringOrNull(serialNumber()));
    if (auto base = DAComponent::profile())
        entry.addEntries(base->build());
    return entry;
}
