// platform/Vexkit/VKRemoteResponder.h
#pragma once
#include <Vexkit/VKChannel.h>
#include <Vexkit/VKResponder.h>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

// The responder an extension's test gets: each call crosses to the app over the channel. Asset completions
// run on a worker of the global queue, once each; when the host goes away the pending ones get nothing.
class VKRemoteResponder final : public VKResponder {
public:
    explicit VKRemoteResponder(std::shared_ptr<VKChannel> channel) : m_channel(std::move(channel)) {}

    void getAsset(const std::string& name, AssetCompletion completion) override;
    void setScreenToBrightness(double brightness, bool animate) override;

    // From the reader thread.
    void assetArrived(int64_t id, std::optional<core::Data> data);
    void hostGone();

private:
    std::shared_ptr<VKChannel> m_channel;
    std::mutex m_mutex;
    int64_t m_nextID = 1;
    bool m_hostGone = false;
    std::map<int64_t, AssetCompletion> m_pending;
};
