// Testery/Diagnostic-4154/InteractiveAccelerometerViewController.h
#pragma once
#include <Core/Date.h>
#include <Core/DisplayLink.h>
#include <Sensors/MotionManager.h>
#include <Testery/Common/DAHIDEventMonitorDelegate.h>
#include <Testery/Common/DAInteractiveTestController.h>
#include <Testery/Diagnostic-4154/InteractiveAccelerometerInputs.h>
#include <Testery/Diagnostic-4154/InteractiveAccelerometerLevelView.h>
#include <cstdint>
#include <memory>
#include <mutex>

// The orientation test: the wearer holds the watch in each orientation asked for, guided by a level; for each,
// the test waits until the watch is level and still, samples the sensor (accelerometer HID events, or the
// motion service's rotation rate for the gyroscope) and checks each axis's average against the bounds.
//
// Each orientation goes through these states (start puts the first into seeking):
//
//   state     entered by                                 timer held        left by
//   seeking   start; the next orientation; leaving the   the deadline      level in the requested orientation
//             level while holding                                          (holding); the deadline (recorded, -5)
//   holding   level in the requested orientation         the hold          the hold passed (sampling); the
//                                                                          level or the orientation lost (seeking)
//   sampling  the hold passed                            the sampling      its end (bounds check, recorded)
//   recorded  the next-orientation step                  -                 the next orientation, or the end
//
// The classifier runs at every display frame that has device motion (a frame without any is skipped: a
// silent motion service reads as no pose, never as level portrait). A NaN sensor value ends the test with 900.
class InteractiveAccelerometerViewController : public DAInteractiveTestController, public DAHIDEventMonitorDelegate {
public:
    static constexpr int kLevelFrames = 30;
    static constexpr const char* kDebuggingKey = "Test4154Debugging";

    void setupWithInputs(std::shared_ptr<VKDiagnosticInputs> inputs, std::shared_ptr<VKResponder> responder) override;
    void start() override;
    void handleHIDEvent(const std::shared_ptr<const hw::HIDEvent>& event) override;
    void viewWillLayoutSubviews() override;

    // -912 reports no data; every other code {"orientations": entries}. It finishes at once.
    void endTestWithStatusCode(int64_t code);

    // The classifier and level judgement of one frame (radians); YES when something shown changed.
    bool _updateForRotation(float rotation, float shift);
    void updateDisplay();
    static double average(const core::Array& samples, const std::string& key, size_t size);

    int32_t orientation() const { return m_orientation; }
    int32_t testingOrientation() const { return m_testingOrientation; }
    int32_t framesLevel() const { return m_framesLevel; }
    bool isLeveled() const { return m_isLeveled; }
    int32_t lastDisplayDegrees() const { return m_lastDisplayDegrees; }
    int32_t rotationOrientation() const { return m_rotationOrientation; }
    bool samplingRawData() const { return m_samplingRawData; }
    core::Array allResults() const { return m_allResults.build(); }
    const std::unique_ptr<InteractiveAccelerometerLevelView>& level() const { return m_level; }
    const std::shared_ptr<InteractiveAccelerometerInputs>& inputs() const { return m_inputs; }

protected:
    void cleanUp() override;

private:
    bool isDebuggingEnabled() const;
    bool determineTestingOrientation();
    void setZeroRangeAndDegreesShiftRange();
    void setupView();
    void startAnimations();
    void stopAnimations();
    void updateColors();
    void _updateOffsetLabel(float degrees);
    void updateTicsForOrientation(int32_t orientation);
    void addNotStationaryData();
    void addStationaryData();
    void checkWithinOffset();
    void notStationaryTimedOut();
    void heldOrientationStationary();
    void checkForNextOrientation();
    void postListenEvent() const;
    std::string currentName() const;

    std::shared_ptr<InteractiveAccelerometerInputs> m_inputs;
    std::shared_ptr<sensors::MotionManager> m_manager;
    std::shared_ptr<core::DisplayLink> m_displayLink;
    std::unique_ptr<InteractiveAccelerometerLevelView> m_level;
    bool m_debuggingEnabled = false;

    int32_t m_orientation = 1, m_rotationOrientation = 0, m_previousOrientation = 1, m_framesLevel = 0;
    int32_t m_lastDisplayDegrees = 0;
    float m_currentShift = 0, m_currentRotation = 0, m_previousShift = 0, m_previousRotation = 0;
    float m_lastLevelChange = 0, m_degreesShift = 0;
    bool m_isLeveled = false;
    double m_startDate = 0;
    int32_t m_testingOrientation = 0, m_orientationsIndex = 0;
    bool m_orientationMissed = false, m_samplingRawData = false;
    int32_t m_didCompleteSuccessfully = 0;
    core::Dictionary m_averagedRawData, m_notStationaryData, m_stationaryData;
    core::MutableArray m_motionManagerData, m_copiedMotionManagerData, m_copiedRawComponentData, m_allResults;
    std::mutex m_rawMutex;   // the HID samples come from the monitor's queue
    core::MutableArray m_rawComponentData;
};
