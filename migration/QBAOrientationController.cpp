/*
 * Reads the invert preference and, if it is set, turns both the scenes and the device's interface
 * orientation.
 */
#include <migration/QBAOrientationController.h>

#include <Core/Preferences.h>
#include <Services/RVSHIDServices.h>
#include <Vestan/VSSceneManager.h>

QBAOrientationController::QBAOrientationController()
{
    auto prefs = core::Preferences::forDomain(kPreferenceDomain);
    bool valid = false;   // YES only when the key exists and reads as a boolean
    // The operands run left to right, so valid is filled in before it is tested; missing
    // preferences count as not inverted.
    bool inverted = prefs && prefs->boolValue(kInvertKey, &valid) && valid;
    if (!inverted)
        return;
    RVSHIDServicesUnlockOrientation();
    m_sceneTransform = std::make_shared<VSSceneRotationTransform>(kInvertedRadians);
    VSSceneManager::sharedInstance()->attachDefaultTransform(m_sceneTransform, std::nullopt);
    RVSHIDServicesSetDeviceInterfaceOrientation(kInvertedInterfaceOrientation);
}
