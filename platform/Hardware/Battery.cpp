/*
 * Keeps the battery's three entries in the shared DeviceAnswers consistent and tells observers
 * when one of them changes. `set` is the path for changes, both from code and from the wearer's
 * steps: it writes what was given, derives the charging answer from the stored values, and
 * compares before with after. The readers keep no copy of their own and ask the answers each time.
 */
#include <Hardware/Battery.h>

#include <Core/DispatchQueue.h>
#include <Hardware/DeviceAnswers.h>
#include <System/WearerDispatch.h>
#include <System/WearerRegistration.h>
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

namespace hw {

namespace {
struct Observers {
    // Guards `entries` and `next`. It is not held while observers run.
    std::mutex mutex;
    std::map<uint64_t, Battery::Observer> entries;
    uint64_t next = 1;
    // One change at a time, so that the three answers move together.
    std::mutex changing;
};

Observers& observers()
{
    // Allocated and never freed, so threads still running during process exit can use it.
    static Observers& shared = *new Observers;
    return shared;
}

std::optional<double> numberAnswer(const std::optional<core::Value>& answer)
{
    // Booleans count as numbers, because `set` stores the external power answer as one.
    if (!answer || !(answer->isInteger() || answer->isReal() || answer->isBoolean()))
        return std::nullopt;
    return answer->doubleValue();
}

core::Value percentValue(double percent)
{
    // Whole numbers stay integers, as the watch answers them.
    if (percent == std::floor(percent))
        return static_cast<int64_t>(percent);
    return percent;
}
}

std::optional<double> Battery::percent()
{
    return numberAnswer(QDCopyAnswer(kCapacityQuestion));
}

bool Battery::isExternalPowerConnected()
{
    return QDGetBoolAnswer(kExternalPowerQuestion, false);
}

void Battery::set(std::optional<double> percent, std::optional<bool> charger)
{
    bool changed = false;
    // Taken before the lock: a first use may play the wearer's earlier battery steps through `set`.
    auto answers = DeviceAnswers::shared();
    {
        std::lock_guard lock(observers().changing);
        auto before = std::make_tuple(answers->answer(kCapacityQuestion), answers->answer(kExternalPowerQuestion),
                                      answers->answer(kChargingQuestion));
        if (percent) {
            // NaN is tested first because std::clamp would let it through: its comparisons with
            // NaN are all false.
            double p = std::isnan(*percent) ? 0 : std::clamp(*percent, 0.0, 100.0);
            answers->setAnswer(kCapacityQuestion, percentValue(p));
        }
        if (charger)
            answers->setAnswer(kExternalPowerQuestion, *charger);
        // Read back from the answers, since either argument may be absent: `set(99, {})` with a
        // charger already connected must still come out as charging. A level of 120 is stored as
        // 100, which is not below 100, so it does not charge.
        auto power = answers->answer(kExternalPowerQuestion);
        bool connected = numberAnswer(power).value_or(0) != 0;
        auto level = numberAnswer(answers->answer(kCapacityQuestion));
        answers->setAnswer(kChargingQuestion, connected && (!level || *level < 100));
        auto after = std::make_tuple(answers->answer(kCapacityQuestion), answers->answer(kExternalPowerQuestion),
                                     answers->answer(kChargingQuestion));
        changed = before != after;
    }
    if (!changed)
        return;
    // Observers are called from a copy with neither mutex held, so one may call `set`,
    // `addObserver` or `removeObserver` without a deadlock. One removed after the copy was made
    // may still get this call.
    std::vector<Observer> toTell;
    {
        std::lock_guard lock(observers().mutex);
        for (const auto& [token, observer] : observers().entries)
            toTell.push_back(observer);
    }
    for (const auto& observer : toTell)
        observer();
}

uint64_t Battery::addObserver(Observer observer)
{
    std::lock_guard lock(observers().mutex);
    uint64_t token = observers().next++;
    // An empty observer gets a token but no entry, because calling an empty std::function throws.
    if (observer)
        observers().entries.emplace(token, std::move(observer));
    return token;
}

void Battery::removeObserver(uint64_t token)
{
    std::lock_guard lock(observers().mutex);
    observers().entries.erase(token);
}

void Battery::install()
{
    static sys::WearerRegistration registration([](sys::WearerDispatch& dispatch) {
        dispatch.addHandler("battery", core::DispatchQueue::main(), [](const sys::WearerStep& step) {
            std::optional<double> level;
            std::optional<bool> charger;
            if (auto v = step.fields.find("level"); v && (v->isInteger() || v->isReal()))
                level = v->doubleValue();
            if (auto v = step.fields.find("charger"); v && v->isBoolean())
                charger = v->boolValue();
            // A step may carry just one of the fields; the other stays absent, and `set` leaves
            // that answer as it was.
            if (level || charger)
                set(level, charger);
        });
    });
    registration.ensure();
}

}
