/*
 * Turns the touch map into tagged views and paints them as touches arrive. Set-up has to come
 * before start, which reads the inputs stored there. The began, moved and ended callbacks pass
 * locations to examine, which hit-tests them and gives an untouched region to highlightView; that
 * restarts the wait, paints the region and queues the completion check. The view tags are the
 * shared state: the hit filter, the completion check and the list of missed regions read them.
 */
#include <Testery/Diagnostic-3903/TouchResponseViewController.h>

#include <Testery/Diagnostic-3903/TouchResponseConstants.h>
#include <UI/Color.h>
#include <UI/Screen.h>

namespace {

// Rounds through float, so the reported number has single precision: 0.1 comes out as
// 0.10000000149011612.
core::Value floatNumber(double value)
{
    return core::Value(static_cast<double>(static_cast<float>(value)));
}

}

void TouchResponseViewController::setupWithInputs(std::shared_ptr<VKDiagnosticInputs> inputs,
                                                  std::shared_ptr<VKResponder>)
{
    m_inputs = std::dynamic_pointer_cast<TouchResponseInputs>(inputs);
    // Null inputs, or inputs of another type, are replaced by default ones, so m_inputs can be
    // used below without a check.
    if (!m_inputs)
        m_inputs = std::make_shared<TouchResponseInputs>();
    m_touchRegions.clear();
    setUpTouchTest(m_inputs->connectedToPowerRequired(), m_inputs->noInputTimeout());
    postConfiguration({
        {kDATouchMap, m_inputs->touchMapDictionary()},
        {kDABlockColor, m_inputs->blockColorText()},
        {kDANoInputTimeoutTouchResponse, m_inputs->noInputTimeout()},
        {kDATimeoutSeconds, m_inputs->timeoutSeconds()},
        {kDAConnectedToPowerRequiredTouchResponse, m_inputs->connectedToPowerRequired()},
    });
}

void TouchResponseViewController::start()
{
    if (hasEnded())
        return;
    takeBacklightAssertion(m_inputs->noInputTimeout());
    setupView();
    armNoInputTimer();
    watchPower();
}

void TouchResponseViewController::setupView()
{
    view()->setBackgroundColor(ui::Color::whiteColor());
    // A touch beside the regions hits the root view itself; with the touched tag on it, examine
    // ignores that hit.
    view()->setTag(kTouchedTag);
    const double scale = ui::Screen::mainScreen()->nativeScale();
    for (const auto& pixel : m_inputs->touchMap()) {
        auto region = ui::View::create(pixel->frameInPoints(scale));
        region->setTag(kUntouchedTag);
        region->setBackgroundColor(ui::Color::whiteColor());
        // Keeps the map's order for the result. Later regions are added on top, so one wholly
        // covered by a later region is never hit.
        m_touchRegions.push_back(region);
        view()->addSubview(region);
    }
}

void TouchResponseViewController::touchesBegan(const ui::TouchSet& touches, const std::shared_ptr<ui::TouchEvent>&)
{
    // Takes only the first touch of the set; another finger that lands in the same call is
    // examined when it moves or lifts.
    if (!hasEnded() && !touches.empty())
        examine(*touches.front());
}

void TouchResponseViewController::touchesMoved(const ui::TouchSet& touches, const std::shared_ptr<ui::TouchEvent>&)
{
    for (const auto& touch : touches) {
        if (hasEnded())
            return;
        examine(*touch);
    }
}

void TouchResponseViewController::touchesEnded(const ui::TouchSet& touches, const std::shared_ptr<ui::TouchEvent>&)
{
    if (hasEnded())
        return;
    // Comes before the hit test, so a lift on the background or on a painted region renews the
    // assertion too.
    renewBacklightAssertion(m_inputs->timeoutSeconds());
    for (const auto& touch : touches) {
        if (hasEnded())
            return;
        examine(*touch);
    }
}

void TouchResponseViewController::touchesCancelled(const ui::TouchSet&, const std::shared_ptr<ui::TouchEvent>&)
{
    // A cancelled touch paints nothing; what it painted before stays painted.
}

void TouchResponseViewController::examine(const ui::Touch& touch)
{
    auto location = touch.locationInView(view().get());
    ui::View* hit = view()->hitTest(location);
    if (hit && hit->tag() == kUntouchedTag)
        highlightView(*hit);
}

void TouchResponseViewController::highlightView(ui::View& region)
{
    // Takes the place of the no-input timer at the first region, and of the previous region's wait
    // after that.
    armTimer(m_inputs->timeoutSeconds(), [this] { timedOut(); });
    region.setBackgroundColor(m_inputs->blockColor());
    region.setTag(kTouchedTag);
    checkIfAllViewsHaveBeenTouched();
}

// With an empty map this is never called, because only a newly painted region leads here.
void TouchResponseViewController::checkIfAllViewsHaveBeenTouched()
{
    // Runs after the touch callback that painted the region, and after every region that callback painted.
    performOnMain([this] {
        for (const auto& subview : view()->subviews())
            if (subview->tag() == kUntouchedTag)
                return;
        endTestWithStatusCode(0);
    });
}

void TouchResponseViewController::timedOut()
{
    endTestWithStatusCode(1);
}

core::Dictionary TouchResponseViewController::testResultData() const
{
    core::MutableArray missed;
    for (const auto& region : m_touchRegions) {
        if (region->tag() != kUntouchedTag)
            continue;
        // The frame is in points, so a region given as x 100 in the map is reported as x 50 at
        // scale 2.
        auto frame = region->frame();
        missed.append(core::Dictionary{
            {kDAxPositionTouchResponse, floatNumber(frame.origin.x)},
            {kDAyPositionTouchResponse, floatNumber(frame.origin.y)},
            {kDAWidthTouchResponse, floatNumber(frame.width())},
            {kDAHeightTouchResponse, floatNumber(frame.height())},
        });
    }
    return {{"missedRegions", missed.build()}};
}
