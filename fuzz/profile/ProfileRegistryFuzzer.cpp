// Feeds arbitrary bytes to the probes wherever the registry or the touch controller hands them bytes, on a
// small simulated watch built from the input, and checks that every text the profile would carry is UTF-8.
#include <Core/DeviceProfile.h>
#include <Core/Json.h>
#include <Diagnostics/Shared/Components/DABatteryComponent.h>
#include <Diagnostics/Shared/Components/DAButtonComponent.h>
#include <Diagnostics/Shared/Components/DARegistryUtilities.h>
#include <Diagnostics/Shared/Components/DATemperatureSensorComponent.h>
#include <Diagnostics/Shared/Engine/DAVocabulary.h>
#include <Diagnostics/Shared/Components/OSDPomel.h>
#include <Hardware/DeviceRegistry.h>
#include <Hardware/MultitouchController.h>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Splits the input into pieces at 0xFE bytes (so the fuzzer can shape each piece on its own).
std::vector<std::vector<uint8_t>> pieces(const uint8_t* data, size_t size)
{
    // Starting with one empty piece keeps out.back() valid from the first byte on.
    std::vector<std::vector<uint8_t>> out(1);
    for (size_t i = 0; i < size; ++i) {
        // Only the first seven 0xFE bytes cut; with eight pieces open, a further 0xFE is kept as
        // data in the last one. So 41 FE FE 42 gives {41}, {}, {42}.
        if (data[i] == 0xFE && out.size() < 8)
            out.emplace_back();
        else
            out.back().push_back(data[i]);
    }
    // Pads with empty pieces, so the caller may index p[0] to p[7] even for empty input.
    out.resize(8);
    return out;
}

void requireText(const std::string& text)
{
    if (!core::Json::isValidUtf8(text))
        std::abort();
}

hw::RegistryValue bytesValue(const std::vector<uint8_t>& b)
{
    return hw::RegistryValue::data(core::Data(b));
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A static's initializer runs once per process, so the empty profile is installed before the
    // first probe and not again for each input.
    static bool quiet = [] {
        core::DeviceProfile::setShared(core::DeviceProfile::empty());
        return true;
    }();
    (void)quiet;
    auto p = pieces(data, size);

    // Built anew for each input, so entries from one run can't show up in the next.
    auto registry = hw::DeviceRegistry::create();
    auto service = registry->addPlane(hw::DeviceRegistry::kServicePlane);
    registry->attach(service, hw::RegistryEntry::create("PlatformDevice", "a", {{"name", bytesValue(p[0])}}));
    // The same property as on entry a, but as a string instead of raw bytes, so both kinds of
    // value are met.
    registry->attach(service, hw::RegistryEntry::create("PlatformDevice", "b",
                                                        {{"name", hw::RegistryValue::string(std::string(p[1].begin(), p[1].end()))}}));
    std::vector<uint8_t> buttonsName = {'b', 'u', 't', 't', 'o', 'n', 's', 0};
    registry->attach(service, hw::RegistryEntry::create("PlatformDevice", "buttons",
                                                        {{"name", bytesValue(buttonsName)}, {"button-names", bytesValue(p[2])}}));
    registry->attach(service, hw::RegistryEntry::create("TamberD2255PMU", "pmu", {{"PMUBootUPOCounter", bytesValue(p[3])}}));
    registry->attach(service, hw::RegistryEntry::create("PlatformDevice", "charger",
                                                        {{"battery-factory-id", bytesValue(p[4])}}));
    hw::DeviceRegistry::setShared(registry);

    // Registry search by a name taken from the input: must never read past either side.
    std::string wanted(p[5].begin(), p[5].end());
    // Without a zero byte find() gives npos and substr() keeps the whole text.
    wanted = wanted.substr(0, wanted.find('\0'));
    isRegistryNamePresent(wanted.c_str());

    // The bytes of the button-names property again, handed straight to the parser; an empty piece
    // comes as length 0, perhaps with a null pointer.
    for (const auto& name : DAButtonComponent::parseStringToArray(p[2].data(), p[2].size()))
        requireText(name);
    DAButtonComponent side{std::string(DAIdentifierSide)};
    side.isPresent();

    DABatteryComponent battery;
    battery.upoCount();
    if (auto fbsn = battery.fbsn(); fbsn.isString())
        requireText(*fbsn.ifString());
    DABatteryComponent::_stringToSInt16Array(std::string(p[6].begin(), p[6].end()), ";");

    // Up to four bytes, the first one highest: 01 02 gives 0x0102, or 258, and an empty piece 0.
    // Four bytes starting at 0x80 or above turn negative in the cast.
    uint32_t location = 0;
    for (size_t i = 0; i < 4 && i < p[7].size(); ++i)
        location = location << 8 | p[7][i];
    requireText(DATemperatureSensorComponent::parseHIDLocationID(static_cast<int32_t>(location)));

    auto touch = hw::MultitouchController::create(true);
    touch->setReport(OSDPomel::kCriticalErrorReport, core::Data(p[7]));
    hw::MultitouchController::setShared(touch);
    if (auto pomel = OSDPomel::create())
        pomel->tarnErrorDetected();

    // Both were set for this input alone; clearing them keeps the next run from starting with
    // them.
    hw::MultitouchController::setShared(nullptr);
    hw::DeviceRegistry::setShared(nullptr);
    return 0;
}
