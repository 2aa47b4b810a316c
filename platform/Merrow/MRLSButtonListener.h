// platform/Merrow/MRLSButtonListener.h
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace hw {
class HardwareButtons;
}

// Lets an app in front take hardware-button events from the shell: one handler per button kind and event
// kind (the numbering of hw::HardwareButtons: buttons 1 crown, 2 side, 3 ringer switch; events 0 down, 1 up,
// 2 press, 3 double press, 4 long press, 5 switch to silent, 6 switch on). A press with a handler is offered
// to the handler first, on the thread that delivers it; the handler's answer decides whether the press goes
// on to the system: YES passes it on (as if no handler were set), NO keeps it from the system. A press
// without a handler goes on to the system. The listener stops listening when it is destroyed.
class MRLSButtonListener : public std::enable_shared_from_this<MRLSButtonListener> {
public:
    using Handler = std::function<bool(uint32_t buttonType, uint32_t eventType)>;

    // Where the shell's listener sits among the button listeners of the process (hw::HardwareButtons).
    static constexpr int kListenerPriority = 100;

    // Listens to the shared buttons of the watch, or to `buttons` (tests).
    static std::shared_ptr<MRLSButtonListener> create(std::shared_ptr<hw::HardwareButtons> buttons = {});
    ~MRLSButtonListener();

    void setHandler(uint32_t buttonType, uint32_t eventType, Handler handler);
    void removeHandler(uint32_t buttonType, uint32_t eventType);
    bool hasHandler(uint32_t buttonType, uint32_t eventType) const;
    size_t handlerCount() const;

    // Offers one event to the handlers: answers whether it goes on to the system.
    bool handle(uint32_t buttonType, uint32_t eventType);

    explicit MRLSButtonListener(std::shared_ptr<hw::HardwareButtons> buttons);

private:
    void startListening();

    std::shared_ptr<hw::HardwareButtons> m_buttons;
    uint64_t m_token = 0;
    mutable std::mutex m_mutex;
    std::map<std::pair<uint32_t, uint32_t>, std::shared_ptr<const Handler>> m_handlers;
};
