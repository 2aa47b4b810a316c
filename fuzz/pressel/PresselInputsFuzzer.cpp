// The Pressel test's inputs come from the service host as dictionaries: any JSON must give a clear YES or NO
// from its validators, and inputs that pass must build a grid and targets (or a set-up status) and take any
// path updates ("updates": [[x, y, force, state], ...] beside the inputs) without a crash.
#include <Core/Json.h>
#include <Core/VirtualClock.h>
#include <Testery/Diagnostic-3942/PresselInputs.h>
#include <Testery/Diagnostic-3942/PresselPressMachine.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

core::Dictionary part(const core::Dictionary& inputs, const char* key)
{
    const auto* v = inputs.find(key);
    return v && v->isDictionary() ? *v->ifDictionary() : core::Dictionary{};
}

float number(const core::Array& list, size_t index)
{
    return index < list.size() && list[index].isNumber() ? static_cast<float>(list[index].doubleValue()) : 0.0f;
}

void play(PresselPressMachine& machine, const core::Value* updates)
{
    if (!updates || !updates->isArray())
        return;
    size_t played = 0;
    for (const auto& u : *updates->ifArray()) {
        if (++played > 256 || !u.isArray())
            break;
        const auto& fields = *u.ifArray();
        hw::MTTouch touch{1, static_cast<int32_t>(number(fields, 3)), number(fields, 0), number(fields, 1),
                          number(fields, 2)};
        // Each update also drives the timers and answers, so every phase is reached.
        switch (machine.pathUpdate(touch).update) {
        case PresselPressMachine::Update::TimeoutDue:
            machine.partialInputTimedOut();
            break;
        case PresselPressMachine::Update::Lifted:
            machine.checkForNextTarget();
            break;
        default:
            if (touch.state == 9 && machine.noInputTimedOut())
                (touch.force > 0 ? machine.retry() : machine.giveUpRemainingPoints()) && machine.checkForNextTarget();
            else if (touch.state == 8 && machine.partialInputTimedOut() == PresselPressMachine::Timeout::GivenUp)
                machine.checkForNextTarget();
        }
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static core::VirtualTime time;
    core::ErrorPtr error;
    core::Value value = core::Json::parse(std::string_view(reinterpret_cast<const char*>(data), size), &error);
    if (error || !value.isDictionary())
        return 0;
    const auto& inputs = *value.ifDictionary();
    PresselInputs in;
    bool valid = in.validateAndInitializeSpecifications(part(inputs, "specifications"));
    valid = in.validateAndInitializeParameters(part(inputs, "parameters")) && valid;
    if (!valid)
        return 0;
    PresselPressMachine machine;
    if (!machine.setUp(in, {184, 224}, [](uint64_t bound) { return bound - 1; }))
        play(machine, inputs.find("updates"));
    return 0;
}
