/*
 * Connects this process to a hub in the same process by plain function calls. Requests go straight
 * into the hub's handle, and the hub comes back through Self, which passes pushes and questions to
 * the channel's receive. The channel owns the hub while Self refers to the channel weakly, so the
 * two do not keep each other alive.
 */
#include <System/LocalChannel.h>

#include <unistd.h>

namespace sys {

// The hub's way back into this process.
class LocalChannel::Self : public HubClient {
public:
    explicit Self(std::weak_ptr<LocalChannel> channel) : m_channel(std::move(channel)) {}
    void push(const std::string& operation, core::Array arguments) override
    {
        if (auto c = m_channel.lock())
            c->receive(operation, arguments, {});
    }
    void ask(const std::string& operation, core::Array arguments,
             std::function<void(std::optional<core::Array>)> answer) override
    {
        auto c = m_channel.lock();
        // With the channel gone the question is answered as absent at once, so the hub is not left
        // waiting.
        if (!c)
            return answer(std::nullopt);
        c->receive(operation, arguments, [answer](core::Array reply) { answer(std::move(reply)); });
    }

private:
    std::weak_ptr<LocalChannel> m_channel;
};

std::shared_ptr<LocalChannel> LocalChannel::create()
{
    return create(SystemHub::create(), {::getpid(), ::getuid(), {}});
}

std::shared_ptr<LocalChannel> LocalChannel::create(std::shared_ptr<SystemHub> hub, ClientCredentials credentials)
{
    // The channel must already be in a shared_ptr before Self can hold it weakly, so joining the
    // hub happens here and not in a constructor.
    auto channel = std::make_shared<LocalChannel>();
    channel->m_hub = std::move(hub);
    channel->m_id = channel->m_hub->addClient(std::make_shared<Self>(channel), std::move(credentials));
    return channel;
}

LocalChannel::~LocalChannel()
{
    // The hub is empty if the channel was made without create; then there is no client to take
    // out.
    if (m_hub)
        m_hub->removeClient(m_id);
}

bool LocalChannel::send(const std::string& operation, core::Array arguments)
{
    m_hub->handle(m_id, operation, arguments, {});
    return true;
}

void LocalChannel::request(const std::string& operation, core::Array arguments, Response response, Answering)
{
    // A caller may pass no response; the hub still gets a callable, and the reply is dropped.
    m_hub->handle(m_id, operation, arguments, [response](core::Array reply) {
        if (response)
            response(std::move(reply));
    });
}

}
