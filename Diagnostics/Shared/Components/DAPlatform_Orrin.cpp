/*
 * Creates one platform object on first request and shares it from then on, and writes the alert
 * service name into the options it is given.
 */
#include <Diagnostics/Shared/Components/DAPlatform_Orrin.h>

#include <Core/Once.h>

std::shared_ptr<DAPlatform_Orrin> DAPlatform_Orrin::sharedInstance()
{
    static core::Once once;
    static std::shared_ptr<DAPlatform_Orrin> instance;
    once.call([] { instance = std::make_shared<DAPlatform_Orrin>(); });
    return instance;
}

void DAPlatform_Orrin::addPlatformOptions(core::MutableDictionary& options)
{
    options.set(DABlockingAlertService::kServiceNameKey, "com.tamber.Checkwell");
}
