/*
 * Turns the wearer script's "tap", "touch" and "press" steps into touches on the key window. The
 * handlers run on the main queue and share one injector, which is replaced when the key window
 * changes. Fields are read leniently: a missing or unusable number takes a fallback, while a tap
 * or press without a valid point does nothing. For "touch", the paths of all fingers are merged
 * into one list ordered by time, which the injector then plays.
 */
#include <UI/TouchWearer.h>

#include <Core/DispatchQueue.h>
#include <System/WearerDispatch.h>
#include <System/WearerRegistration.h>
#include <UI/Application.h>
#include <UI/Window.h>
#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// NaN and infinities also give the fallback, so they never become a time or a finger number.
double number(const core::Dictionary& fields, const char* key, double fallback)
{
    auto v = fields.find(key);
    return v && v->isNumber() && std::isfinite(v->doubleValue()) ? v->doubleValue() : fallback;
}

// The injector of the key window; a new key window gets a new one (main thread only).
TouchInjector* injector()
{
    // Held weakly so that this static does not keep a closed window alive; an expired one differs
    // from any key window and leads to a new injector.
    static std::weak_ptr<Window> window;
    static std::unique_ptr<TouchInjector> current;
    auto key = Application::shared()->keyWindow();
    if (!key)
        return nullptr;
    if (window.lock() != key || !current) {
        // Destroying the previous injector invalidates its pending timers, so steps still due on
        // the old window are not played.
        current = std::make_unique<TouchInjector>(key);
        window = key;
    }
    return current.get();
}

void addPath(std::vector<TouchInjector::Step>& steps, const core::Value& path, int finger)
{
    if (!path.isArray())
        return;
    std::vector<std::pair<double, Point>> points;
    for (const auto& p : *path.ifArray()) {
        if (!p.isDictionary())
            continue;
        const auto& d = *p.ifDictionary();
        points.push_back({std::max(0.0, number(d, "t", 0)), Point{number(d, "x", 0), number(d, "y", 0)}});
    }
    if (points.empty())
        return;
    // Samples may come in any order; those with equal times keep the order they were given in.
    std::stable_sort(points.begin(), points.end(), [](auto& a, auto& b) { return a.first < b.first; });
    steps.push_back({points.front().first, TouchPhase::Began, points.front().second, finger});
    // Only inner points become moves: times 0, 0.1 and 0.3 give Began, Moved and Ended. A single
    // point is both first and last, so it goes down and lifts at the same time.
    for (size_t i = 1; i + 1 < points.size(); ++i)
        steps.push_back({points[i].first, TouchPhase::Moved, points[i].second, finger});
    steps.push_back({points.back().first, TouchPhase::Ended, points.back().second, finger});
}

}

// Accepts only an array of exactly two numbers, x then y.
std::optional<Point> TouchWearer::point(const core::Dictionary& fields, const char* key)
{
    auto v = fields.find(key);
    if (!v || !v->isArray() || v->ifArray()->size() != 2)
        return std::nullopt;
    const auto& a = *v->ifArray();
    if (!a[0].isNumber() || !a[1].isNumber())
        return std::nullopt;
    return Point{a[0].doubleValue(), a[1].doubleValue()};
}

std::vector<TouchInjector::Step> TouchWearer::touchSteps(const core::Dictionary& fields)
{
    std::vector<TouchInjector::Step> steps;
    if (auto path = fields.find("path"))
        addPath(steps, *path, 0);
    if (auto fingers = fields.find("fingers"); fingers && fingers->isArray()) {
        int index = 0;
        for (const auto& f : *fingers->ifArray()) {
            // Without a "finger" field the position in the array is the number, and skipped
            // entries count too: three entries with only the second naming finger 5 become 0, 5
            // and 2.
            if (f.isDictionary())
                if (auto path = f.ifDictionary()->find("path"))
                    addPath(steps, *path, static_cast<int>(number(*f.ifDictionary(), "finger", index)));
            ++index;
        }
    }
    // Stable, so a finger's Began stays ahead of its Ended when both have the same time.
    std::stable_sort(steps.begin(), steps.end(), [](auto& a, auto& b) { return a.at < b.at; });
    return steps;
}

void TouchWearer::install()
{
    // Static, so the handlers are set up by one registration however often install is called; each
    // call still runs ensure.
    static sys::WearerRegistration registration([](sys::WearerDispatch& dispatch) {
        auto main = core::DispatchQueue::main();
        dispatch.addHandler("tap", main, [](const sys::WearerStep& step) {
            auto p = point(step.fields);
            if (auto touches = injector(); touches && p)
                touches->tap(*p, number(step.fields, "hold", 0.05), static_cast<int>(number(step.fields, "finger", 0)));
        });
        dispatch.addHandler("touch", main, [](const sys::WearerStep& step) {
            if (auto touches = injector())
                touches->play(touchSteps(step.fields));
        });
        dispatch.addHandler("press", main, [](const sys::WearerStep& step) {
            auto p = point(step.fields);
            double duration = number(step.fields, "duration", 0);
            // A positive "duration" wins. Otherwise the "t" of the last force sample is the
            // length, so samples ending at 1.2 press for 1.2 s; without either, the press lasts
            // 0.5 s.
            if (auto force = step.fields.find("force"); duration <= 0 && force && force->isArray() && !force->ifArray()->empty()) {
                auto last = force->ifArray()->values().back();
                if (last.isDictionary())
                    duration = number(*last.ifDictionary(), "t", 0);
            }
            if (auto touches = injector(); touches && p)
                touches->press(*p, duration > 0 ? duration : 0.5, static_cast<int>(number(step.fields, "finger", 0)));
        });
    });
    registration.ensure();
}

}
