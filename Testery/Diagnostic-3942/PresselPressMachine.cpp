/*
 * Runs the pressure test as a state machine without drawing or timers of its own. `setUp` lays out
 * the grid, picks the target cells and enters Asking. There `pathUpdate` judges touches until the
 * point is reached and the finger lifts, or a timeout method ends the attempt. Either way the
 * phase becomes Closing, and the caller must use `checkForNextTarget` to move to the next point,
 * the next target or the end. Going without input leads to NoInput, which `retry` or
 * `giveUpRemainingPoints` leaves.
 */
#include <Testery/Diagnostic-3942/PresselPressMachine.h>

#include <Core/Clock.h>
#include <Vexbase/VBColor.h>
#include <Vexbase/VBDictionaryReaders.h>
#include <cmath>
#include <random>

namespace {

// A single-precision grid position as an index: negative and NaN give 0; there is no upper clamp (past the
// edge lies past the row), but the index stays far below what the cell arithmetic could wrap.
uint64_t gridIndex(float position)
{
    float whole = std::floor(position);
    // Written as a negated comparison because NaN makes every comparison false and so lands here
    // too.
    if (!(whole > 0))
        return 0;
    // Capping at 32 bits leaves room for the 64-bit product of row and column count in `cellAt`.
    return whole >= 4294967295.0f ? 4294967295u : static_cast<uint64_t>(whole);
}

core::Value optionalTime(const std::optional<uint64_t>& time)
{
    return time ? core::Value(static_cast<int64_t>(*time)) : core::Value::null();
}

}

// The returned function gives a number from 0 to `bound` - 1, so `bound` must be at least 1.
// Copies of it share one engine and continue the same sequence.
PresselPressMachine::Random PresselPressMachine::defaultRandom()
{
    auto engine = std::make_shared<std::mt19937_64>(std::random_device{}());
    return [engine](uint64_t bound) { return std::uniform_int_distribution<uint64_t>(0, bound - 1)(*engine); };
}

// Clock time in whole milliseconds: 1.5 s gives 1500. Zero, negative and NaN readings give 0, as
// converting the latter two to unsigned would be undefined or wrap.
uint64_t PresselPressMachine::now()
{
    double seconds = core::Clock::current()->now();
    return seconds > 0 ? static_cast<uint64_t>(seconds * 1000) : 0;
}

std::optional<int64_t> PresselPressMachine::setUp(const PresselInputs& inputs, ui::Size screen, const Random& random)
{
    // Stays Ended until everything has been accepted, so after an error return touches and
    // timeouts are ignored.
    m_phase = Phase::Ended;
    m_rows = inputs.gridRows();
    m_columns = inputs.gridColumns();
    m_pressurePoints = inputs.pressurePoints();
    if (m_rows < 1 || m_columns < 1)
        return kStatusBadGrid;
    m_testCoordinates.clear();
    m_testCoordinatesColor.clear();
    float cellWidth = static_cast<float>(screen.width) / static_cast<float>(m_columns);
    float cellHeight = static_cast<float>(screen.height) / static_cast<float>(m_rows);
    for (int32_t row = 0; row < m_rows; ++row) {
        for (int32_t column = 0; column < m_columns; ++column) {
            // Cells are stored row by row with their centres: on a screen 300 wide with three
            // columns, column 1 is centred at 150.
            m_testCoordinates.push_back({cellWidth * 0.5 + static_cast<double>(cellWidth) * column,
                                         cellHeight * 0.5 + static_cast<double>(cellHeight) * row});
            m_testCoordinatesColor.push_back(std::make_shared<ColorOptions>());
        }
    }
    if (const auto& entries = inputs.testCoordinateColorsParameter()) {
        if (auto failure = applyExplicitCoordinates(*entries))
            return failure;
    } else {
        m_gridIndexes.clear();
        for (uint32_t cell = 0; cell < m_testCoordinates.size(); ++cell)
            m_gridIndexes.push_back(cell);
    }
    // Without targets or points nothing could be asked for; the inputs refuse empty lists.
    if (m_gridIndexes.empty() || m_pressurePoints.empty())
        return kStatusBadCoordinate;
    if (inputs.randomizeCoordinates())
        shuffleCoordinates(random);
    // Status is kept per cell, not per position in the target order, so shuffling or listing only
    // some cells does not affect the lookup.
    m_gridStatus.assign(m_testCoordinates.size(), kIdle);
    m_pressureIndex = 0;
    m_pressureRatio = 0;
    m_testCoordinatesIndex = 0;
    m_pressureTargetMissed = m_touchEventRecognized = m_timerInvalidated = m_timeoutTimerFireDelayed = false;
    m_allResults.clear();
    m_undetectedPressurePoints.clear();
    m_detectedPressurePoints.clear();
    m_phase = Phase::Asking;
    return std::nullopt;
}

// Replaces the default of all cells with the listed ones, in list order. A cell listed twice is
// asked twice, with the colours of its last entry. The indexes are collected aside and moved in
// only when every entry is valid.
std::optional<int64_t> PresselPressMachine::applyExplicitCoordinates(const core::Array& entries)
{
    std::vector<uint32_t> indexes;
    for (const auto& value : entries) {
        const core::Dictionary* entry = value.ifDictionary();
        if (!entry)
            return kStatusBadCoordinate;
        bool failed = false;
        auto y = vb_numberFromRequiredKey(*entry, "y", 0, m_rows - 1, &failed);
        auto x = vb_numberFromRequiredKey(*entry, "x", 0, m_columns - 1, &failed);
        std::optional<ui::Color> colors[3];
        const char* keys[3] = {"startingColor", "successColor", "failedColor"};
        for (size_t i = 0; i < 3; ++i)
            if (auto text = vb_stringFromRequiredKey(*entry, keys[i], kMaxColorLength, &failed))
                colors[i] = colorWithHexValue(*text, nullptr);
        if (failed || !x || !y || !colors[0] || !colors[1] || !colors[2])
            return kStatusBadCoordinate;
        // Row-major numbering, the same as in `setUp`: x = 2, y = 1 with three columns is cell 5.
        int64_t cell = x->integerValue() + static_cast<int64_t>(m_columns) * y->integerValue();
        if (cell < 0 || cell >= static_cast<int64_t>(m_testCoordinates.size()))
            return kStatusCoordinateOutOfBounds;
        m_testCoordinatesColor[static_cast<size_t>(cell)] =
            ColorOptions::colorOptionsWithStarting(*colors[0], *colors[1], *colors[2]);
        indexes.push_back(static_cast<uint32_t>(cell));
    }
    m_gridIndexes = std::move(indexes);
    return std::nullopt;
}

// A Fisher-Yates shuffle: position i swaps with a random position from i to the end. With four
// cells and i = 1 the draw is from 0 to 2, choosing among positions 1 to 3.
void PresselPressMachine::shuffleCoordinates(const Random& random)
{
    size_t n = m_gridIndexes.size();
    for (size_t i = 0; i < n; ++i)
        std::swap(m_gridIndexes[i], m_gridIndexes[i + static_cast<size_t>(random(n - i))]);
}

uint64_t PresselPressMachine::cellAt(float x, float y) const
{
    // The touch's y grows upwards while rows count from the top, hence the flip: with nine rows, y
    // = 0.95 falls in row 0.
    uint64_t row = gridIndex((1.0f - y) * static_cast<float>(m_rows));
    uint64_t column = gridIndex(x * static_cast<float>(m_columns));
    return column + static_cast<uint64_t>(m_columns) * row;
}

PresselPressMachine::UpdateOutcome PresselPressMachine::pathUpdate(const hw::MTTouch& touch)
{
    // A finger held down from before this point began stays ignored until it lifts, so one long
    // press cannot answer two points.
    if (m_phase != Phase::Asking || m_ignoredPaths.contains(touch.path)) {
        ignoreUpdate(touch);
        return {};
    }
    // Recorded before the position check, so a finger resting on another cell also delays the
    // partial-input timeout.
    m_touchEventRecognized = touch.isDown();
    // A timeout that fired during a touch is handed to the caller now. This update is used up by
    // it and its force is not measured.
    if (m_timeoutTimerFireDelayed) {
        m_timeoutTimerFireDelayed = false;
        return {Update::TimeoutDue};
    }
    uint32_t target = currentTarget();
    uint32_t& status = m_gridStatus[target];
    // Leaving the target before the point is reached starts the press over. Once it is reached,
    // position no longer matters and the finger may slide off before lifting.
    if (status != kReached && status != kDone && cellAt(touch.x, touch.y) != target) {
        status = kIdle;
        m_pressureRatio = 0;
        return {Update::OffTarget};
    }
    if (touch.force > m_maximumPressure)
        m_maximumPressure = touch.force;
    // Force as a share of the asked point: 150 against 200 gives 0.75, and 1 or more counts as
    // reached.
    m_pressureRatio = static_cast<float>(static_cast<double>(touch.force) / currentPoint().doubleValue());
    switch (status) {
    case kIdle: {
        m_presselStarted = now();
        // True only for the first press at this point. After sliding off and back the flag is
        // still set, so the caller can tell a renewed press from the first one.
        bool first = !m_timerInvalidated;
        m_timerInvalidated = true;
        status = kPressing;
        return {Update::FirstTouch, first};
    }
    case kPressing:
        // Tested only from the second on-target update on, as the first one always reports
        // FirstTouch, whatever its force.
        if (m_pressureRatio >= 1.0f) {
            m_detectedPressurePoints.push_back(currentPoint());
            status = kReached;
            return {Update::Reached};
        }
        return {Update::Pressing};
    case kReached:
        if (m_touchEventRecognized)
            return {Update::Held};
        status = kDone;
        m_phase = Phase::Closing;
        return {Update::Lifted};
    default:
        return {Update::Held};
    }
}

// Remembers fingers that are down outside Asking and forgets them on lifting. An already ignored
// finger still down during Asking matches neither branch and stays ignored.
void PresselPressMachine::ignoreUpdate(const hw::MTTouch& touch)
{
    if (touch.isDown() && m_phase != Phase::Asking)
        m_ignoredPaths.insert(touch.path);
    else if (!touch.isDown())
        m_ignoredPaths.erase(touch.path);
}

PresselPressMachine::Timeout PresselPressMachine::partialInputTimedOut()
{
    if (m_phase != Phase::Asking)
        return Timeout::Ignored;
    // The attempt is not cut off during a touch; the next accepted update returns TimeoutDue
    // instead.
    if (m_touchEventRecognized) {
        m_timeoutTimerFireDelayed = true;
        return Timeout::Delayed;
    }
    m_presselEnded = m_presselStarted ? std::optional<uint64_t>(now()) : std::nullopt;
    m_undetectedPressurePoints.push_back(currentPoint());
    m_phase = Phase::Closing;
    return Timeout::GivenUp;
}

bool PresselPressMachine::noInputTimedOut()
{
    if (m_phase != Phase::Asking)
        return false;
    m_phase = Phase::NoInput;
    return true;
}

// Returns to the same point with the press status and lists as they were.
bool PresselPressMachine::retry()
{
    if (m_phase != Phase::NoInput)
        return false;
    m_phase = Phase::Asking;
    return true;
}

bool PresselPressMachine::giveUpRemainingPoints()
{
    if (m_phase != Phase::NoInput)
        return false;
    m_presselEnded = m_presselStarted ? std::optional<uint64_t>(now()) : std::nullopt;
    // The current point counts as missed too: with points 100, 200, 300 and index 1, both 200 and
    // 300 are added.
    for (size_t i = m_pressureIndex; i < m_pressurePoints.size(); ++i)
        m_undetectedPressurePoints.push_back(m_pressurePoints[i]);
    // Placed past the end so that `checkForNextTarget` finds no further point and finishes this
    // target.
    m_pressureIndex = static_cast<uint32_t>(m_pressurePoints.size());
    m_phase = Phase::Closing;
    return true;
}

core::Dictionary PresselPressMachine::resultEntry(uint32_t cell) const
{
    // Reverses the cell numbering: cell 5 with three columns gives x = 2, y = 1.
    uint32_t columns = static_cast<uint32_t>(m_columns);
    return core::Dictionary{{"x", static_cast<int64_t>(cell % columns)},
                            {"y", static_cast<int64_t>(cell / columns)},
                            {"maximumPressure", static_cast<double>(m_maximumPressure)},
                            {"presselStarted", optionalTime(m_presselStarted)},
                            {"presselEnded", optionalTime(m_presselEnded)},
                            {"undetectedPressurePoints", core::Array(m_undetectedPressurePoints)},
                            {"detectedPressurePoints", core::Array(m_detectedPressurePoints)}};
}

std::optional<PresselPressMachine::Next> PresselPressMachine::checkForNextTarget()
{
    if (m_phase != Phase::Closing)
        return std::nullopt;
    uint32_t target = currentTarget();
    m_pressureRatio = 0;
    m_timerInvalidated = false;
    m_timeoutTimerFireDelayed = false;
    // The detected and undetected lists are kept between points, since they describe the whole
    // target.
    if (static_cast<size_t>(m_pressureIndex) + 1 < m_pressurePoints.size()) {
        ++m_pressureIndex;
        m_gridStatus[target] = kIdle;
        m_phase = Phase::Asking;
        return Next::NextPoint;
    }
    // Only a target with at least one missed point gets a result entry. It must be built before
    // the lists and times are cleared below.
    if (!m_undetectedPressurePoints.empty()) {
        m_pressureTargetMissed = true;
        m_allResults.append(resultEntry(target));
    }
    if (static_cast<size_t>(m_testCoordinatesIndex) + 1 >= m_gridIndexes.size()) {
        m_phase = Phase::Ended;
        return Next::Ended;
    }
    m_undetectedPressurePoints.clear();
    m_detectedPressurePoints.clear();
    m_presselStarted.reset();
    m_presselEnded.reset();
    m_pressureIndex = 0;
    ++m_testCoordinatesIndex;
    // A cell listed twice still carries the status of its first visit, which would otherwise block
    // a new press.
    m_gridStatus[currentTarget()] = kIdle;
    m_phase = Phase::Asking;
    return Next::NextTarget;
}
