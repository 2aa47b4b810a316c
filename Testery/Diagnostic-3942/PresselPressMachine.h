// Testery/Diagnostic-3942/PresselPressMachine.h
#pragma once
#include <Core/Value.h>
#include <Hardware/MTTouch.h>
#include <Testery/Diagnostic-3942/ColorOptions.h>
#include <Testery/Diagnostic-3942/PresselInputs.h>
#include <UI/Geometry.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

// The Pressel test's grid, targets and press state, without a screen: which cell is the target, which pressure
// point is asked for there, what each path update of the touch device does to it, and the result.
//
// Cells are numbered row by row from the top-left (column + columns × row). A target cell's status:
//
//   from          event                                  to        what the test shows
//   0 idle        an on-target update                    1         label cleared; the first touch of a point
//                                                                  exchanges the no-input for the partial timer
//   0 or 1        an off-target update                   0         the ring drawn small again
//   1 pressing    on target, force / point >= 1          2         timer stopped, the point reached
//   1 pressing    another on-target update               1         the ring follows the force
//   2 reached     the finger lifted                      4         the ring closes, then the check mark
//
// A point is open (updates count) from the moment it is asked for until it ends: reached and lifted, given up
// by the partial-input timeout (carried out once the finger is up), or the no-input timeout. From its end until
// the next point, the next target or RETRY, and once the run has ended, updates are ignored: a press under a
// check mark or under the no-input alert cannot detect a point twice, arm a timer or run past the last point.
// A finger that touched while updates were ignored stays ignored up to its lift (the tap that answers the alert
// lifts after the answer and must not start a press). A target starts from idle, also when explicit coordinates
// name its cell again.
class PresselPressMachine {
public:
    enum Status : uint32_t { kIdle = 0, kPressing = 1, kReached = 2, kDone = 4 };
    // What the run is doing: asking for a point; closing one (ring, check mark, the step to the next);
    // the no-input timeout's check mark and alert; ended.
    enum class Phase { Asking, Closing, NoInput, Ended };
    enum class Update { Ignored, TimeoutDue, OffTarget, FirstTouch, Pressing, Reached, Held, Lifted };
    enum class Timeout { Ignored, Delayed, GivenUp };
    enum class Next { NextPoint, NextTarget, Ended };

    static constexpr int64_t kStatusBadGrid = -8;
    static constexpr int64_t kStatusBadCoordinate = -912;
    static constexpr int64_t kStatusCoordinateOutOfBounds = -6;
    static constexpr size_t kMaxColorLength = 7;

    struct UpdateOutcome {
        Update update = Update::Ignored;
        bool armPartialInputTimer = false;   // with FirstTouch: the point's first touch
    };
    // Uniformly random in 0 ... bound - 1.
    using Random = std::function<uint64_t(uint64_t bound)>;
    static Random defaultRandom();

    // Lays the grid over a screen of `screen` points and builds the target order; the failing status code
    // (-8, -912 or -6) or nothing.
    std::optional<int64_t> setUp(const PresselInputs& inputs, ui::Size screen, const Random& random = defaultRandom());

    // One path update of the touch device.
    UpdateOutcome pathUpdate(const hw::MTTouch& touch);
    // An update dropped before it reached the machine (under an alert): its finger is ignored up to its lift.
    void ignoreUpdate(const hw::MTTouch& touch);
    // The partial-input timer: delayed while a finger is down, else the point is given up.
    Timeout partialInputTimedOut();
    // The no-input timer: false when no point is open.
    bool noInputTimedOut();
    // The no-input alert's answers: RETRY asks for the same point again, CONTINUE gives up the rest of the
    // target's points (then `checkForNextTarget`). False when no alert is due.
    bool retry();
    bool giveUpRemainingPoints();
    // After a point has closed: the next point, the next target or the end; nothing when no point has closed.
    std::optional<Next> checkForNextTarget();
    // 1 when a target missed a point, else 0.
    int64_t finalStatus() const { return m_pressureTargetMissed ? 1 : 0; }

    // The cell a normalized position (y 0 at the bottom) falls in; positions past the right or bottom edge give
    // indexes past the row or the grid.
    uint64_t cellAt(float x, float y) const;

    Phase phase() const { return m_phase; }
    uint32_t currentTarget() const { return m_gridIndexes.at(m_testCoordinatesIndex); }
    const core::Value& currentPoint() const { return m_pressurePoints[m_pressureIndex]; }
    uint32_t pressureIndex() const { return m_pressureIndex; }
    uint32_t testCoordinatesIndex() const { return m_testCoordinatesIndex; }
    uint32_t testCoordinatesCount() const { return static_cast<uint32_t>(m_gridIndexes.size()); }
    const std::vector<uint32_t>& gridIndexes() const { return m_gridIndexes; }
    uint32_t gridStatus(uint32_t cell) const { return m_gridStatus.at(cell); }
    ui::Point testCoordinate(uint32_t cell) const { return m_testCoordinates.at(cell); }
    const ColorOptions& colors(uint32_t cell) const { return *m_testCoordinatesColor.at(cell); }
    float pressureRatio() const { return m_pressureRatio; }
    float maximumPressure() const { return m_maximumPressure; }
    bool timerInvalidated() const { return m_timerInvalidated; }
    bool touchEventRecognized() const { return m_touchEventRecognized; }
    bool timeoutTimerFireDelayed() const { return m_timeoutTimerFireDelayed; }
    bool pressureTargetMissed() const { return m_pressureTargetMissed; }
    const std::optional<uint64_t>& presselStarted() const { return m_presselStarted; }
    const std::optional<uint64_t>& presselEnded() const { return m_presselEnded; }
    const std::vector<core::Value>& detectedPressurePoints() const { return m_detectedPressurePoints; }
    const std::vector<core::Value>& undetectedPressurePoints() const { return m_undetectedPressurePoints; }
    core::Array allResults() const { return m_allResults.build(); }

private:
    std::optional<int64_t> applyExplicitCoordinates(const core::Array& entries);
    void shuffleCoordinates(const Random& random);
    core::Dictionary resultEntry(uint32_t cell) const;
    static uint64_t now();

    int32_t m_rows = 0;
    int32_t m_columns = 0;
    core::Array m_pressurePoints;
    Phase m_phase = Phase::Ended;
    uint32_t m_pressureIndex = 0;
    uint32_t m_testCoordinatesIndex = 0;
    bool m_pressureTargetMissed = false;
    bool m_timeoutTimerFireDelayed = false;
    bool m_touchEventRecognized = false;
    bool m_timerInvalidated = false;
    float m_pressureRatio = 0;
    float m_maximumPressure = 0;
    std::optional<uint64_t> m_presselStarted;
    std::optional<uint64_t> m_presselEnded;
    std::vector<uint32_t> m_gridIndexes;
    std::vector<std::shared_ptr<ColorOptions>> m_testCoordinatesColor;
    std::vector<uint32_t> m_gridStatus;
    std::vector<ui::Point> m_testCoordinates;
    core::MutableArray m_allResults;
    std::vector<core::Value> m_undetectedPressurePoints;
    std::vector<core::Value> m_detectedPressurePoints;
    std::set<int32_t> m_ignoredPaths;
};
