// platform/Merrow/MRLSDeviceOrientation.h
#pragma once
#include <Core/Object.h>
#include <memory>
#include <mutex>
#include <string>

// Posted on the default in-process notification center (object: the orientation) when isInverted changes.
inline constexpr const char* MRLSDeviceOrientationInvertedDidChangeNotification =
    "MRLSDeviceOrientationInvertedDidChangeNotification";

// The wearer's chosen orientation of the watch: inverted when it is worn the other way round (crown on the
// left). Read on first use from the preference "invertUI" of "com.tamber.kelo". The wearer's "wearSide" step
// moves the watch: the screen is inverted when the crown sits on the side of the wrist it is worn on (left
// wrist, crown left; right wrist, crown right).
class MRLSDeviceOrientation : public core::Object {
public:
    static constexpr const char* kPreferenceDomain = "com.tamber.kelo";
    static constexpr const char* kInvertKey = "invertUI";

    static std::shared_ptr<MRLSDeviceOrientation> sharedDeviceOrientation();
    static void resetSharedForTesting();

    bool isInverted() const;
    // The wearer changed the setting (settings app, simulated wearer, tests): posts the notification when
    // the value changes.
    void setInverted(bool inverted);

    explicit MRLSDeviceOrientation(bool inverted) : m_inverted(inverted), m_crown(inverted ? "left" : "right") {}

    // The wearer's step: "wrist" and/or "crown", each "left" or "right".
    void wearSide(const std::string& wrist, const std::string& crown);

private:
    static void installWearerSteps();

    mutable std::mutex m_mutex;
    bool m_inverted;
    std::string m_wrist = "left";
    std::string m_crown = "right";
};
