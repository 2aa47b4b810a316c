/*
 * Tries a device profile against the types that load themselves from it and collects what they
 * refuse. Each type's own fromProfile does the parsing and range checks, so the rules live with
 * the types and are not repeated here. The result is a list of errors in the order of the checks,
 * empty when none of them reported one.
 */
#include <Hardware/DeviceAnswers.h>
#include <Hardware/DeviceIdentity.h>
#include <Hardware/DeviceRegistry.h>
#include <Hardware/Displays.h>
#include <Hardware/HIDEventSystem.h>
#include <Hardware/HardwareButtons.h>
#include <Hardware/MultitouchController.h>
#include <Radios/AccessoryManager.h>
#include <Radios/AudioSession.h>
#include <Radios/BluetoothStack.h>
#include <Radios/SecureElement.h>
#include <Radios/Telephony.h>
#include <Sensors/SimulatedAmbientLight.h>
#include <Sensors/SimulatedHeartRate.h>
#include <Radios/WiFiManager.h>
#include <Services/Bundles.h>
#include <Services/FileAttributes.h>
#include <Services/KFMCompanionLocatorConnection.h>
#include <Services/KMCAudioRouteTable.h>
#include <Services/Joulary.h>
#include <Services/KRPairedDeviceRegistry.h>
#include <Services/Lobbor.h>
#include <Services/MVMigrationClient.h>
#include <Services/ProfileCheck.h>
#include <Services/ProfileConnection.h>
#include <Services/SystemInfo.h>
#include <Sensors/SimulatedCrown.h>
#include <Sensors/SimulatedMotion.h>

namespace services {

namespace {
// Works for a type whose static fromProfile takes the profile and an error pointer. The object it
// returns is dropped at once; only the error matters here.
template <typename T>
void check(const core::DeviceProfile& profile, std::vector<core::ErrorPtr>& errors)
{
    // A fresh error for each type, so one failure neither stops the later checks nor shows up
    // twice. A type adds at most one entry, even if several of its values are wrong.
    core::ErrorPtr error;
    T::fromProfile(profile, &error);
    if (error)
        errors.push_back(error);
}
}

std::vector<core::ErrorPtr> checkDeviceProfile(const core::DeviceProfile& profile)
{
    std::vector<core::ErrorPtr> errors;
    check<hw::DeviceIdentity>(profile, errors);
    check<hw::DeviceRegistry>(profile, errors);
    check<hw::HIDEventSystem>(profile, errors);
    check<hw::MultitouchController>(profile, errors);
    check<hw::DeviceAnswers>(profile, errors);
    check<hw::Displays>(profile, errors);
    check<hw::HardwareButtons>(profile, errors);
    check<radios::WiFiManager>(profile, errors);
    check<radios::NearField>(profile, errors);
    check<radios::Telephony>(profile, errors);
    check<radios::BluetoothStack>(profile, errors);
    check<radios::AccessoryManager>(profile, errors);
    check<radios::AudioSession>(profile, errors);
    check<sensors::SimulatedHeartRate>(profile, errors);
    check<sensors::SimulatedAmbientLight>(profile, errors);
    check<Joulary>(profile, errors);
    check<Lobbor>(profile, errors);
    check<SystemInfo>(profile, errors);
    check<Bundles>(profile, errors);
    check<FileAttributes>(profile, errors);
    check<KFMCompanionLocatorConnection>(profile, errors);
    check<KMCAudioRouteTable>(profile, errors);
    check<ProfileConnection>(profile, errors);
    check<sensors::SimulatedCrown>(profile, errors);
    check<sensors::SimulatedMotion>(profile, errors);
    check<KRPairedDeviceRegistry>(profile, errors);
    // For example, a "migration" percent of 140 is outside 0..100 and adds an error here. This
    // goes through fromProfile, not sharedClient(), so the check does not try to connect to the
    // service.
    check<MVMigrationClient>(profile, errors);
    return errors;
}

}
