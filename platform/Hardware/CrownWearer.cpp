/*
 * Turns a wearer's "crown" step into a timed series of scroll events. The handler asks the crown's
 * service for its steps per turn, `plan` computes times and step counts without side effects, and
 * each planned event is queued on the main queue with its own delay. Bad or absent numbers in the
 * step fall back to defaults instead of rejecting it.
 */
#include <Hardware/CrownWearer.h>

#include <Core/DispatchQueue.h>
#include <Hardware/HIDEventSystem.h>
#include <System/WearerDispatch.h>
#include <System/WearerRegistration.h>
#include <cmath>

namespace hw {

namespace {

double number(const core::Dictionary& fields, const char* key, double fallback)
{
    auto v = fields.find(key);
    return v && v->isNumber() && std::isfinite(v->doubleValue()) ? v->doubleValue() : fallback;
}

core::Dictionary crownMatching()
{
    return core::Dictionary{{"PrimaryUsagePage", static_cast<int64_t>(CrownWearer::kCrownUsagePage)},
                            {"PrimaryUsage", static_cast<int64_t>(CrownWearer::kCrownUsage)}};
}

int64_t stepsPerTurnOf(const HIDEventSystem& system)
{
    auto services = system.servicesMatching({crownMatching()});
    if (!services.empty())
        if (auto v = services.front()->property("StepsPerTurn"); v && v->isInteger() && v->integerValue() > 0)
            return v->integerValue();
    return CrownWearer::kDefaultStepsPerTurn;
}

}

std::vector<CrownWearer::Scroll> CrownWearer::plan(const core::Dictionary& fields, int64_t stepsPerTurn)
{
    // The sign of "degrees" is dropped; "direction" alone decides which way the crown turns.
    double degrees = std::fabs(number(fields, "degrees", 0));
    double speed = number(fields, "speed", kDefaultSpeed);
    // Zero would divide by zero below, and a negative speed would give times before the step
    // began.
    if (speed <= 0)
        speed = kDefaultSpeed;
    auto perTurn = static_cast<int64_t>(number(fields, "stepsPerTurn", static_cast<double>(stepsPerTurn)));
    if (perTurn <= 0)
        perTurn = stepsPerTurn;
    auto direction = fields.find("direction");
    int64_t sign = direction && direction->isString() && *direction->ifString() == "down" ? -1 : 1;
    auto total = static_cast<int64_t>(std::llround(degrees / 360.0 * static_cast<double>(perTurn)));
    std::vector<Scroll> events;
    // A turn that rounds to no step sends nothing: 0.4 degrees at 360 steps per turn is 0.4 of a
    // step.
    if (total <= 0)
        return events;
    double duration = degrees / speed;
    auto count = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(duration / kInterval)));
    // No event may carry zero steps. A turn of 90 degrees at 8 steps per turn is 2 steps in 0.25
    // s, so about 15 intervals shrink to 2 events, at 0.125 s and 0.25 s.
    count = std::min(count, total);
    int64_t sent = 0;
    for (int64_t i = 1; i <= count; ++i) {
        // Counting from the running total keeps rounding from adding up: 100 steps in 60 events
        // reach 1, 3, 5, 6 and so on, sending 1, 2, 2, 1, and the last event lands exactly on the
        // total.
        int64_t reached = total * i / count;
        events.push_back({duration * static_cast<double>(i) / static_cast<double>(count), sign * (reached - sent)});
        sent = reached;
    }
    return events;
}

void CrownWearer::install()
{
    static sys::WearerRegistration registration([](sys::WearerDispatch& dispatch) {
        // Timed on the main run loop, which turns in every process of the watch (tests and apps alike).
        auto queue = core::DispatchQueue::main();
        dispatch.addHandler("crown", queue, [queue](const sys::WearerStep& step) {
            auto system = HIDEventSystem::shared();
            for (const auto& scroll : plan(step.fields, stepsPerTurnOf(*system))) {
                queue->after(scroll.at, [steps = scroll.steps] {
                    // The shared system is looked up again when the event is due, so one
                    // substituted during the turn gets the rest of it.
                    HIDEventSystem::shared()->dispatchEventFrom(
                        crownMatching(), HIDEvent::create(kHIDEventTypeScroll, {0.0, static_cast<double>(steps)}));
                });
            }
        });
    });
    registration.ensure();
}

}
