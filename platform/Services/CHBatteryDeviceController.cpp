/*
 * Turns the watch's battery readings and the accessory manager's records into a list of long-lived
 * CHBatteryDevice objects. A change in either source reaches refreshSoon, which queues a refresh;
 * refresh reads all values afresh, updates the known records under m_mutex, then calls the
 * handlers and queues the list notification with that lock released. start takes shared_from_this,
 * so it can run only once a shared_ptr owns the controller, which is why sharedInstance calls it
 * and not the constructor.
 */
#include <Services/CHBatteryDeviceController.h>

#include <Hardware/Battery.h>
#include <Hardware/DeviceAnswers.h>
#include <Radios/AccessoryManager.h>
#include <Services/KMCAudioRoutingManager.h>
#include <algorithm>
#include <cmath>

namespace {

std::mutex& sharedMutex()
{
    // Allocated and not deleted, so the mutex can still be locked by code that runs during static
    // destruction at exit.
    static std::mutex& mutex = *new std::mutex;
    return mutex;
}

std::shared_ptr<CHBatteryDeviceController>& sharedSlot()
{
    static std::shared_ptr<CHBatteryDeviceController>& slot = *new std::shared_ptr<CHBatteryDeviceController>;
    return slot;
}

uint64_t percentOf(double percent)
{
    // The negated test also catches NaN, for which every comparison is false, and gives 0.
    if (!(percent > 0))
        return 0;
    // Capped before rounding; lround takes halves away from zero, so 64.5 gives 65.
    return static_cast<uint64_t>(std::lround(std::min(percent, 100.0)));
}

// What each battery is now: the watch's own, then the accessories' that belong in the list, in profile order.
std::vector<CHBatteryDevice::Values> currentValues()
{
    std::vector<CHBatteryDevice::Values> values;
    CHBatteryDevice::Values internal;
    internal.identifier = CHBatteryDeviceController::kInternalIdentifier;
    internal.isInternal = true;
    internal.vendor = 1;
    internal.name = KMULocalDeviceLocalizedModelName();
    // As the toolkit reads it: full when the watch does not tell.
    internal.percentCharge = percentOf(hw::Battery::percent().value_or(100));
    internal.isCharging = hw::QDGetBoolAnswer(hw::Battery::kChargingQuestion, false);
    internal.isConnected = true;
    values.push_back(internal);
    for (auto& v : CHBatteryDeviceController::accessoryValues(*radios::AccessoryManager::shared()))
        values.push_back(std::move(v));
    return values;
}

}

std::vector<CHBatteryDevice::Values> CHBatteryDeviceController::accessoryValues(const radios::AccessoryManager& manager)
{
    std::vector<CHBatteryDevice::Values> values;
    auto connected = manager.connectedAccessories();
    for (const auto& accessory : manager.accessories()) {
        bool isConnected = std::any_of(connected.begin(), connected.end(),
                                       [&](const radios::Accessory& a) { return a.name == accessory.name; });
        // Earbud parts count even without a level; they then read 0 %.
        bool hasBattery = accessory.batteryLevel.has_value() || accessory.parts != 0;
        // Disconnected headphones at 40 % with no parts are skipped, while a disconnected right
        // earbud passes and is listed with isConnected false.
        if (!hasBattery || (!isConnected && accessory.parts == 0))
            continue;
        CHBatteryDevice::Values v;
        v.identifier = accessory.name;
        v.vendor = accessory.vendor;
        v.productIdentifier = accessory.productIdentifier;
        v.parts = accessory.parts;
        v.name = accessory.name;
        v.percentCharge = percentOf(accessory.batteryLevel.value_or(0));
        v.isCharging = accessory.charging;
        v.isConnected = isConnected;
        values.push_back(std::move(v));
    }
    return values;
}

std::shared_ptr<CHBatteryDeviceController> CHBatteryDeviceController::sharedInstance()
{
    // Held through start, so concurrent first callers get one controller with its list filled.
    // Nothing start runs on this thread may call sharedInstance, as the mutex is not recursive.
    std::lock_guard lock(sharedMutex());
    auto& slot = sharedSlot();
    if (!slot) {
        slot = std::make_shared<CHBatteryDeviceController>();
        slot->start();
    }
    return slot;
}

void CHBatteryDeviceController::resetSharedInstanceForTesting()
{
    // Declared outside the locked block, so a destructor run from here finds the shared mutex
    // free.
    std::shared_ptr<CHBatteryDeviceController> old;
    {
        std::lock_guard lock(sharedMutex());
        old.swap(sharedSlot());
    }
}

std::string CHBatteryDeviceController::connectedDevicesDidChangeNotificationName()
{
    return kConnectedDevicesDidChangeNotification;
}

CHBatteryDeviceController::CHBatteryDeviceController() : m_queue(core::DispatchQueue::create(kQueueLabel)) {}

CHBatteryDeviceController::~CHBatteryDeviceController()
{
    if (m_accessoriesToken)
        core::NotificationCenter::defaultCenter()->removeObserver(m_accessoriesToken);
    // Zero is the field's initial value and means start registered nothing.
    if (m_batteryObserver)
        hw::Battery::removeObserver(m_batteryObserver);
}

void CHBatteryDeviceController::start()
{
    // Held weakly, or the registered blocks would keep the controller alive and its destructor,
    // which removes them, would not run. Registering before the first refresh means a change in
    // between is not lost.
    std::weak_ptr<CHBatteryDeviceController> weak =
        std::static_pointer_cast<CHBatteryDeviceController>(shared_from_this());
    // Both are told on the thread that made the change; the refresh runs on the controller's queue.
    m_accessoriesToken = core::NotificationCenter::defaultCenter()->addObserver(
        radios::AccessoryManager::kAccessoriesDidChangeNotification, {}, {}, [weak](const core::Notification&) {
            if (auto self = weak.lock())
                self->refreshSoon();
        });
    m_batteryObserver = hw::Battery::addObserver([weak] {
        if (auto self = weak.lock())
            self->refreshSoon();
    });
    // The first list is there when sharedInstance returns (nothing changed for anyone yet).
    refresh(false);
}

void CHBatteryDeviceController::refreshSoon()
{
    // exchange returns the old value, so only the first of several changes queues a block; that
    // refresh reads current values and covers the rest.
    if (m_refreshPending.exchange(true))
        return;
    std::weak_ptr<CHBatteryDeviceController> weak =
        std::static_pointer_cast<CHBatteryDeviceController>(shared_from_this());
    m_queue->asyncSettled([weak] {
        if (auto self = weak.lock())
            self->refresh();
    });
}

void CHBatteryDeviceController::refresh(bool announce)
{
    // Held to the end, so an older reading from one thread cannot overwrite a newer one from
    // another.
    std::lock_guard serial(m_refreshMutex);
    // Cleared before reading, so that a change made while this runs asks for another refresh.
    m_refreshPending.store(false);
    auto values = currentValues();
    std::vector<std::shared_ptr<CHBatteryDevice>> changed;
    std::vector<std::shared_ptr<HandlerEntry>> handlers;
    bool listChanged = false;
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::shared_ptr<CHBatteryDevice>> list;
        for (auto& v : values) {
            // An unseen identifier gets an empty pointer here. Records that leave the list stay in
            // the map, so a returning accessory gets its old object back.
            auto& device = m_known[v.identifier];
            if (!device) {
                device = CHBatteryDevice::create(v);
            } else {
                // Read before update overwrites it. A disconnected earbud keeps its place in the
                // list, so the comparison of lists below would miss the flip.
                bool wasConnected = device->isConnected();
                if (device->update(v)) {
                    changed.push_back(device);
                    listChanged |= wasConnected != v.isConnected;
                }
            }
            list.push_back(device);
        }
        // Compares pointers and their order, not values: a charge going from 78 to 42 leaves the
        // lists equal.
        listChanged |= list != m_list;
        m_list = std::move(list);
        handlers = m_handlers;
    }
    // m_mutex is free here, so a handler may read the list or add and remove handlers.
    for (const auto& device : changed)
        for (const auto& entry : handlers)
            if (!entry->removed.load())
                entry->handler(device);
    if (!listChanged || !announce)
        return;
    auto self = shared_from_this();
    core::DispatchQueue::main()->async([self] {
        core::NotificationCenter::defaultCenter()->post(kConnectedDevicesDidChangeNotification, self);
    });
}

std::vector<std::shared_ptr<CHBatteryDevice>> CHBatteryDeviceController::connectedDevicesIncludingMissingParts() const
{
    std::lock_guard lock(m_mutex);
    return m_list;
}

void CHBatteryDeviceController::addDeviceChangeHandler(DeviceChangeHandler handler, const void* identifier)
{
    // Returns before looking at the identifier, so an empty handler does not remove an earlier
    // registration.
    if (!handler)
        return;
    auto entry = std::make_shared<HandlerEntry>();
    entry->identifier = identifier;
    entry->handler = std::move(handler);
    std::lock_guard lock(m_mutex);
    // Erasing alone would not stop a refresh that has already copied the entries; it checks this
    // flag before each call.
    for (auto& e : m_handlers)
        if (e->identifier == identifier)
            e->removed.store(true);
    std::erase_if(m_handlers, [&](const auto& e) { return e->identifier == identifier; });
    // A replaced handler moves to the end of the calling order.
    m_handlers.push_back(std::move(entry));
}

void CHBatteryDeviceController::removeDeviceChangeHandlerWithIdentifier(const void* identifier)
{
    std::lock_guard lock(m_mutex);
    for (auto& e : m_handlers)
        if (e->identifier == identifier)
            e->removed.store(true);
    std::erase_if(m_handlers, [&](const auto& e) { return e->identifier == identifier; });
}

std::string CHBatteryDeviceController::description() const
{
    std::lock_guard lock(m_mutex);
    return "<CHBatteryDeviceController " + std::to_string(m_list.size()) + " devices, " +
           std::to_string(m_handlers.size()) + " handlers>";
}
