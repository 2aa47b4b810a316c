/*
 * Answers a single property key from the shared display state, and hands out blue-light and
 * adaptation clients over the shared notification service. The objects hold no state of their own,
 * so separately created clients agree.
 */
#include <Sensors/BrightnessSystemClient.h>

#include <System/DisplayState.h>
#include <System/NotifyService.h>
#include <atomic>
#include <cmath>

namespace {
std::atomic<bool>& factorReadable()
{
    // One switch for the whole process; a test that turns it off has to turn it on again.
    static std::atomic<bool> readable{true};
    return readable;
}
}

std::shared_ptr<BrightnessSystemClient> BrightnessSystemClient::create()
{
    return std::make_shared<BrightnessSystemClient>();
}

std::optional<core::Value> BrightnessSystemClient::copyPropertyForKey(const std::string& key) const
{
    if (key != kDisplayBrightnessFactorKey || !factorReadable())
        return std::nullopt;
    return core::Value(sys::DisplayState::shared()->brightness());
}

bool BrightnessSystemClient::setPropertyForKey(const core::Value& value, const std::string& key)
{
    // NaN and infinity are refused along with non-numbers, before they reach the shared
    // brightness.
    if (key != kDisplayBrightnessFactorKey || !value.isNumber() || !std::isfinite(value.doubleValue()))
        return false;
    sys::DisplayState::shared()->setBrightness(value.doubleValue());
    return true;
}

void BrightnessSystemClient::setFactorReadable(bool readable)
{
    factorReadable() = readable;
}

std::shared_ptr<BlueLightClient> BrightnessSystemClient::blueLightClient() const
{
    return std::make_shared<BlueLightClient>(sys::NotifyService::shared());
}

std::shared_ptr<AdaptationClient> BrightnessSystemClient::adaptationClient() const
{
    return std::make_shared<AdaptationClient>(sys::NotifyService::shared());
}
