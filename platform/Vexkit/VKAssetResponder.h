// platform/Vexkit/VKAssetResponder.h
#pragma once
#include <Core/Value.h>
#include <functional>
#include <optional>
#include <string>

// The app's side of asset requests: VKHost forwards each test's getAsset to it. It must call the completion
// once, from any thread, with the data or nothing.
class VKAssetResponder {
public:
    using Completion = std::function<void(std::optional<core::Data> data)>;
    virtual ~VKAssetResponder() = default;
    virtual void getAsset(const std::string& name, Completion completion) = 0;
};
