/*
 * Turns one wearer step into a list of timed touches and plays them on the built-in device.
 * `install` registers a handler for each action; the handler gets the updates of the step from
 * `plan` and queues them on the main dispatch queue at their offsets. `plan` reads the loosely
 * typed fields with helpers that fall back to a default or an empty result, and a `Planner`
 * normalizes the points and puts the updates in time order. Planning works from its arguments
 * alone; the controller and device are looked up when an update falls due.
 */
#include <Hardware/MultitouchController.h>
#include <Hardware/MultitouchWearer.h>

#include <Core/DispatchQueue.h>
#include <System/WearerDispatch.h>
#include <System/WearerRegistration.h>
#include <algorithm>
#include <cmath>

namespace hw {

namespace {

// A missing key, a value of another kind and an infinite or NaN number give the fallback, so the
// clamps further on work on finite values.
double number(const core::Dictionary& fields, const char* key, double fallback)
{
    auto v = fields.find(key);
    return v && v->isNumber() && std::isfinite(v->doubleValue()) ? v->doubleValue() : fallback;
}

struct Sample {
    double t;
    double x;
    double y;
};

// A null `b` leaves y at 0, which is how a press reads its force values. Elements that are not
// dictionaries are dropped, and a missing or negative time counts as 0.
std::vector<Sample> samples(const core::Value* list, const char* a, const char* b)
{
    std::vector<Sample> out;
    if (!list || !list->isArray())
        return out;
    for (const auto& p : *list->ifArray())
        if (p.isDictionary())
            out.push_back({std::max(0.0, number(*p.ifDictionary(), "t", 0)), number(*p.ifDictionary(), a, 0),
                           b ? number(*p.ifDictionary(), b, 0) : 0});
    // Stable, so samples at the same time keep their order in the list. `Planner::path` and
    // `forceAt` both rely on rising times.
    std::stable_sort(out.begin(), out.end(), [](auto& l, auto& r) { return l.t < r.t; });
    return out;
}

bool point(const core::Dictionary& fields, double& x, double& y)
{
    auto v = fields.find("point");
    if (!v || !v->isArray() || v->ifArray()->size() != 2)
        return false;
    const auto& a = *v->ifArray();
    if (!a[0].isNumber() || !a[1].isNumber())
        return false;
    x = a[0].doubleValue();
    y = a[1].doubleValue();
    return true;
}

// The force at time t, linear between the samples, held before the first and after the last.
double forceAt(const std::vector<Sample>& force, double t)
{
    if (force.empty())
        return 0;
    if (t <= force.front().t)
        return force.front().x;
    // With samples 0.1 at 0 s and 2.1 at 0.4 s, t = 0.1 gives f = 0.25 and a force of 0.1 + 2.0 *
    // 0.25 = 0.6.
    for (size_t i = 1; i < force.size(); ++i)
        if (t <= force[i].t) {
            double span = force[i].t - force[i - 1].t;
            double f = span > 0 ? (t - force[i - 1].t) / span : 1;
            return force[i - 1].x + (force[i].x - force[i - 1].x) * f;
        }
    return force.back().x;
}

class Planner {
public:
    explicit Planner(const ScreenGeometry& screen) : m_screen(screen) {}

    // Takes screen points with y counted from the top: on a 200 by 100 screen (50, 25) becomes
    // (0.25, 0.75). A width or height that is not above 0 gives 0 on that axis instead of a
    // division by it.
    void add(double at, int32_t path, int32_t state, double x, double y, double force)
    {
        MTTouch touch;
        touch.path = path;
        touch.state = state;
        touch.x = static_cast<float>(m_screen.width > 0 ? x / m_screen.width : 0);
        touch.y = static_cast<float>(m_screen.height > 0 ? 1 - y / m_screen.height : 0);
        touch.force = static_cast<float>(force);
        m_updates.push_back({at, touch});
    }

    // The first point puts the finger down and the last lifts it, so a single point gives both
    // updates at the same time and place.
    void path(int32_t finger, const std::vector<Sample>& points)
    {
        if (points.empty())
            return;
        add(points.front().t, finger, MTTouch::kStateBegan, points.front().x, points.front().y, 0);
        for (size_t i = 1; i + 1 < points.size(); ++i)
            add(points[i].t, finger, MTTouch::kStateTouching, points[i].x, points[i].y, 0);
        add(points.back().t, finger, MTTouch::kStateLifted, points.back().x, points.back().y, 0);
    }

    std::vector<MultitouchWearer::Update> take()
    {
        // Fingers are added one after another, so their updates have to be merged by time. A
        // stable sort keeps a touch's beginning before its lift when both have the same time.
        std::stable_sort(m_updates.begin(), m_updates.end(), [](auto& a, auto& b) { return a.at < b.at; });
        return std::move(m_updates);
    }

private:
    ScreenGeometry m_screen;
    std::vector<MultitouchWearer::Update> m_updates;
};

}

std::vector<MultitouchWearer::Update> MultitouchWearer::plan(const std::string& action, const core::Dictionary& fields,
                                                             const ScreenGeometry& screen)
{
    Planner planner(screen);
    auto finger = static_cast<int32_t>(std::clamp(number(fields, "finger", 0), 0.0, 9.0));
    double x = 0;
    double y = 0;
    if (action == "tap" && point(fields, x, y)) {
        double hold = std::clamp(number(fields, "hold", 0.05), 0.0, 60.0);
        planner.path(finger, {{0, x, y}, {hold, x, y}});
    } else if (action == "touch") {
        if (auto path = fields.find("path"))
            planner.path(0, samples(path, "x", "y"));
        if (auto fingers = fields.find("fingers"); fingers && fingers->isArray()) {
            int32_t index = 0;
            for (const auto& f : *fingers->ifArray()) {
                // A finger without a number takes its position in the list. Elements that are not
                // objects still count, so they do not shift the ones after them.
                if (f.isDictionary())
                    planner.path(static_cast<int32_t>(number(*f.ifDictionary(), "finger", index)),
                                 samples(f.ifDictionary()->find("path"), "x", "y"));
                ++index;
            }
        }
    } else if (action == "press" && point(fields, x, y)) {
        auto force = samples(fields.find("force"), "value", nullptr);
        double duration = std::min(number(fields, "duration", 0), 60.0);
        // Without a duration above 0 the last force sample sets it, and without such a sample it
        // is half a second.
        if (duration <= 0)
            duration = !force.empty() && force.back().t > 0 ? std::min(force.back().t, 60.0) : 0.5;
        planner.add(0, finger, MTTouch::kStateBegan, x, y, forceAt(force, 0));
        // The end gets its own update below, so the loop stops before it: 0.04 s is 2.4 intervals,
        // rounded up to 3, giving updates at 1/60 and 2/60 s and then at 0.04 s.
        auto steps = static_cast<int>(std::ceil(duration / kInterval));
        for (int i = 1; i < steps; ++i)
            planner.add(i * kInterval, finger, MTTouch::kStateTouching, x, y, forceAt(force, i * kInterval));
        // Reaches the final force while the finger is still down; the lift at the same time
        // carries 0.
        planner.add(duration, finger, MTTouch::kStateTouching, x, y, forceAt(force, duration));
        planner.add(duration, finger, MTTouch::kStateLifted, x, y, 0);
    }
    return planner.take();
}

void MultitouchWearer::install()
{
    static sys::WearerRegistration registration([](sys::WearerDispatch& dispatch) {
        auto queue = core::DispatchQueue::main();
        for (const char* action : {"tap", "touch", "press"}) {
            dispatch.addHandler(action, queue, [queue, name = std::string(action)](const sys::WearerStep& step) {
                auto screen = Displays::shared()->screen().value_or(ScreenGeometry{});
                for (const auto& update : plan(name, step.fields, screen))
                    queue->after(update.at, [touch = update.touch] {
                        // Looked up when the touch is due, so a controller replaced after the step
                        // began gets the remaining touches. Without a built-in device the touch is
                        // dropped.
                        auto controller = MultitouchController::shared();
                        if (auto device = controller->builtInDevice())
                            controller->sendPathUpdate(*device, touch);
                    });
            });
        }
    });
    registration.ensure();
}

}
