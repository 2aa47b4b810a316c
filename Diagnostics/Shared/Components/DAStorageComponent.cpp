/*
 * Reads both storage figures from the "DiskUsage" device answer and hands them out as decimal
 * texts. The profile asks for that answer once per figure, so nothing is shared between the two.
 */
#include <Diagnostics/Shared/Components/DAStorageComponent.h>

#include <Diagnostics/Shared/Components/DADeviceAnswer.h>
#include <Diagnostics/Shared/Components/DANumberText.h>
#include <Diagnostics/Shared/Engine/DAValueUtilities.h>
#include <Diagnostics/Shared/Engine/DAVocabulary.h>
#include <Hardware/DeviceAnswers.h>

namespace {

core::Value diskUsageText(const char* entry)
{
    auto usage = DADeviceAnswer::dictionary("DiskUsage");
    // The pointer leads into the dictionary, so usage has to outlive it. A zero is a number and
    // yields "0"; a text such as "5" yields null.
    const core::Value* number = usage ? usage->find(entry) : nullptr;
    if (!number || !number->isNumber())
        return core::Value::null();
    return stringOrNull(DANumberText::decimalText(*number));
}

}

std::optional<std::string> DAStorageComponent::type() const
{
    return DATypeStorage;
}

core::Value DAStorageComponent::dataCapacity() const
{
    return diskUsageText(hw::kMQQDiskUsageTotalDataCapacity);
}

core::Value DAStorageComponent::dataAvailable() const
{
    return diskUsageText(hw::kMQQDiskUsageAmountDataAvailable);
}

std::optional<core::MutableDictionary> DAStorageComponent::profile()
{
    core::MutableDictionary entry;
    entry.set("nandCapacity", dataCapacity());
    entry.set("nandAvailable", dataAvailable());
    if (auto base = DAComponent::profile())
        entry.addEntries(base->build());
    return entry;
}
