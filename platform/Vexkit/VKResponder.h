// platform/Vexkit/VKResponder.h
#pragma once
#include <Core/Value.h>
#include <functional>
#include <optional>
#include <string>

// What a test may ask of the app while it runs, given to it in setup.
class VKResponder {
public:
    using AssetCompletion = std::function<void(std::optional<core::Data> data)>;
    virtual ~VKResponder() = default;

    // The named asset from the app; the completion runs once, on a thread other than the caller's, with the
    // data or nothing when none is available.
    virtual void getAsset(const std::string& name, AssetCompletion completion) = 0;
    // Brightness from 0 to 1 (1 the maximum).
    virtual void setScreenToBrightness(double brightness, bool animate) = 0;
};
