// One crash, panic, reset, stackdump or memory-pressure record of the general log, through the unclean
// shutdown history check's parsers. The first byte picks the record type, the rest is the record's own fields.
#include <Core/Log.h>
#include <Testery/Diagnostic-2386/UncleanShutdownHistoryController.h>
#include <cstdlib>
#include <string>

namespace {

const UncleanShutdownHistoryController& check()
{
    static const auto controller = [] {
        auto c = std::make_shared<UncleanShutdownHistoryController>();
        auto inputs = std::make_shared<UncleanShutdownHistoryInputs>();
        inputs->validateAndInitializeParameters({});
        c->setupWithInputs(inputs, nullptr);
        return c;
    }();
    return *controller;
}

bool isListedProcess(const core::Value& name)
{
    return name.isString() && UncleanShutdownHistoryInputs::_processNamesWhitelist().count(*name.ifString());
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* types[] = {"109", "110", "115", "210", "288", "298", "141"};
    if (size == 0)
        return 0;
    std::string type = types[data[0] % 7];
    std::string text = "2026-12-14T00:00:00Z|" + type + "|" + std::string(reinterpret_cast<const char*>(data + 1), size - 1);
    auto line = VBLogLine::lineWithText(text);
    if (!line)
        return 0;
    auto fields = check()._processEntry(*line);
    if (type == "141" && fields)
        std::abort();   // a type without parser gives no entry
    if (!fields)
        return 0;
    if ((type == "109" && !isListedProcess(*fields->get("processName"))) ||
        (type == "288" && !isListedProcess(*fields->get("userAppName"))))
        std::abort();   // crash and stackdump entries only for the processes of interest
    if (type == "298") {
        core::Value killedList = *fields->get("killedProcesses");
        for (const auto& killed : *killedList.ifArray())
            if (!isListedProcess(*killed.ifDictionary()->get("processName")))
                std::abort();
        auto largest = *fields->get("largestActiveProcessName");
        if (!largest.isNull() && !isListedProcess(largest))
            std::abort();
    }
    return 0;
}
