/*
 * Shows test images as vertical pages on which the wearer marks areas, then reports the marks.
 * setupWithInputs fetches the images into files before start builds the views; a failed set-up
 * ends the test without setting m_setUpPassed, which later steps check. Scroll events go to a
 * paging queue that works on m_pageWindow, and view changes come back through performOnMain. A
 * mark exists twice, as a view on its image and as a record in m_allResults, joined by a tag. The
 * end puts brightness and colour settings back and reports the records.
 */
#include <Testery/Diagnostic-3906/DisplayPatternToolViewController.h>

#include <Core/Semaphore.h>
#include <System/DisplayState.h>
#include <UI/Screen.h>
#include <Zestor/ZUICActionSheetItem.h>
#include <Zestor/ZUICAlertSheetController.h>
#include <Zestor/ZUICCrownInput.h>
#include <algorithm>
#include <cmath>
#include <random>

namespace {

// A path without a slash is returned whole, and one that ends in a slash gives an empty name.
std::string lastPathComponent(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What one asset request hands back to the waiting set-up.
struct AssetDelivery {
    // Guards delivered and data, as the answer may come on another thread than the one that waits.
    std::mutex mutex;
    bool delivered = false;
    std::optional<core::Data> data;
    // Signalled once, after data is stored. The callback shares ownership of the delivery, so a
    // late second answer still finds it alive.
    std::shared_ptr<core::Semaphore> arrived = core::Semaphore::create();
};

}

// The cast is unchecked: it relies on the object behind sharedSelf being of this class or one
// derived from it.
std::shared_ptr<DisplayPatternToolViewController> DisplayPatternToolViewController::self()
{
    return std::static_pointer_cast<DisplayPatternToolViewController>(sharedSelf());
}

double DisplayPatternToolViewController::mainScreenBrightness()
{
    return sys::DisplayState::shared()->brightness();
}

// Fetches the images one by one and blocks until each answer comes, so it must not run on a thread
// that the answer needs. The run's state is set only when all images are on disk, and
// m_setUpPassed comes last. The test ends with -2 for unusable inputs or an image that did not
// arrive, and with -3 when the folder or a file could not be written.
void DisplayPatternToolViewController::setupWithInputs(std::shared_ptr<VKDiagnosticInputs> inputs,
                                                       std::shared_ptr<VKResponder> responder)
{
    // Inputs of another class become null and are refused like an empty list. setupView takes the
    // first image view without a test and depends on this.
    m_inputs = std::dynamic_pointer_cast<DisplayPatternToolInputs>(inputs);
    m_diagnosticResponder = responder;
    if (!m_inputs || m_inputs->imageFileNames().empty()) {
        log().error("Failed to download asset: %@", "(no test images)");
        endTestWithStatusCode(-2);
        return;
    }
    core::ErrorPtr folderError;
    // A failure is kept in folderError and reported only once the first image has arrived, so a
    // missing first image still ends the test with -2.
    m_imageFiles = DisplayPatternImageFiles::create(&folderError);
    std::vector<std::string> files;
    for (size_t i = 0; i < m_inputs->imageFileNames().size(); ++i) {
        const std::string name = m_inputs->imageFileNames()[i];
        auto delivery = std::make_shared<AssetDelivery>();
        // Without a responder nothing is asked and nothing is waited for; data stays empty and the
        // test ends with -2 below.
        if (auto asker = this->responder()) {
            asker->getAsset(name, [delivery, name](std::optional<core::Data> data) {
                log().log("Got asset data for [%@]", name);
                {
                    std::lock_guard lock(delivery->mutex);
                    if (delivery->delivered)
                        return;   // a second answer for the same asset changes nothing
                    delivery->delivered = true;
                    delivery->data = std::move(data);
                }
                // The signal follows the store and comes after the lock is released, so the woken
                // thread finds the data and need not wait for the mutex.
                delivery->arrived->signal();
            });
            delivery->arrived->wait();
        }
        std::optional<core::Data> data;
        {
            std::lock_guard lock(delivery->mutex);
            data = delivery->data;
        }
        if (!data) {
            log().error("Failed to download asset: %@", name);
            endTestWithStatusCode(-2);
            return;
        }
        if (!m_imageFiles) {
            log().error("Failed to save asset [%@]: %@", name, folderError ? folderError->description() : "");
            endTestWithStatusCode(-3);
            return;
        }
        std::string location = m_imageFiles->newPathForAsset(name);
        log().log("Saving image data to [%@]", location);
        core::ErrorPtr writeError;
        if (!DisplayPatternImageFiles::write(location, *data, &writeError)) {
            log().error("Failed to save asset [%@]: %@", location, writeError ? writeError->description() : "");
            endTestWithStatusCode(-3);
            return;
        }
        files.push_back(location);
    }
    // From here on an image is known by the path of its copy, and page i shows m_testImages[i],
    // which after shuffling need not be the i-th name of the inputs.
    m_testImages = std::move(files);
    if (m_inputs->randomizeImageOrder())
        shuffleImageOrder();
    m_currentTag = 1;
    m_page = 0;
    m_currentPanType = kPanNone;
    m_allResults.clear();
    m_imageViews.clear();
    m_imageViews.reserve(m_testImages.size());
    m_pagingQueue = core::DispatchQueue::create(kPagingQueueLabel);
    m_pageWindow = std::make_unique<DisplayPatternPageWindow>(static_cast<int32_t>(m_testImages.size()));
    // The clients are made only under this flag, and start and cleanUp test the same flag before
    // their colour steps.
    if (m_disableAmbientLightAdaptation) {
        m_client = BrightnessSystemClient::create();
        m_blueLightClient = m_client->blueLightClient();
        m_adaptationClient = m_client->adaptationClient();
    }
    m_setUpPassed = true;
}

// Swaps each place with itself or a later one, all equally likely, which gives every order the
// same chance. With 3 images, i = 0 picks an offset from 0 to 2 and i = 1 from 0 to 1; the last
// place needs no draw. Writing i + 1 < n avoids the wrap-around that n - 1 would have for an empty
// list.
void DisplayPatternToolViewController::shuffleImageOrder()
{
    // One generator serves all instances and is seeded once; each draw changes its state, hence
    // the lock.
    static std::mutex randomMutex;
    static std::mt19937_64 random{std::random_device{}()};
    std::lock_guard lock(randomMutex);
    const size_t n = m_testImages.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        std::uniform_int_distribution<size_t> pick(0, n - i - 1);
        std::swap(m_testImages[i], m_testImages[i + pick(random)]);
    }
}

void DisplayPatternToolViewController::start()
{
    // The host may call start after set-up ended the test; nothing may be built or taken then.
    if (hasEnded() || !m_setUpPassed)
        return;
    view()->setBackgroundColor(ui::Color::blackColor());
    setupView();
    if (m_disableAmbientLightAdaptation) {
        // The states must be read before they are switched off, or the end would put back the
        // switched-off values.
        saveColorAdjustmentStates();
        disableAdaptationAndBlueLightReduction();
    }
    addPanGesture();
    addTapGesture();
    takeBacklightAssertion(kBacklightReason, kBacklightTimeout);
}

void DisplayPatternToolViewController::viewWillAppear(bool animated)
{
    DAInteractiveTestController::viewWillAppear(animated);
    if (!hasEnded() && m_setUpPassed)
        saveAndMaximizeBrightness();
}

void DisplayPatternToolViewController::viewDidAppear(bool animated)
{
    DAInteractiveTestController::viewDidAppear(animated);
    // The crown scrolls the pages.
    if (!hasEnded() && m_scrollView)
        m_scrollView->becomeFirstResponder();
}

// The page must lie within m_testImages, as the index is used directly. setupView calls this for
// the first pages, and the paging queue calls it for later ones.
std::shared_ptr<ui::Image> DisplayPatternToolViewController::imageAtPage(int32_t page) const
{
    // A full-screen pattern is made at the screen's scale: one image pixel per screen pixel.
    return ui::Image::fromFile(m_testImages[static_cast<size_t>(page)], ui::Screen::mainScreen()->scale());
}

// Stacks the image pages and one confirmation page, each as high as the view. With 5 images and a
// height of 224 the content is 6 * 224 = 1344 high and the confirmation page begins at 1120.
void DisplayPatternToolViewController::setupView()
{
    const ui::Rect frame = view()->frame();
    const double width = frame.width(), height = frame.height();
    const size_t count = m_testImages.size();
    // The live rectangle is an outline only, since its fill is clear. This one overlay serves all
    // pages and moves to the page at rest.
    m_drawableView = DADrawableView::initWithFrame(ui::Screen::mainScreen()->bounds(), ui::Color::clearColor(),
                                                   m_inputs->drawColor());
    m_scrollView = std::make_shared<ui::ScrollView>(frame);
    m_scrollView->setPagingEnabled(true);
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setShowsVerticalScrollIndicator(false);
    m_scrollView->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(self()));
    m_scrollView->setContentSize({width, height * static_cast<float>(count + 1)});
    zuic_setCrownInputScrollDirection(*m_scrollView, 2);
    for (size_t i = 0; i < count; ++i) {
        auto imageView = std::make_shared<ui::ImageView>(ui::Rect{0, static_cast<double>(i) * height, width, height});
        imageView->setUserInteractionEnabled(true);
        imageView->setClipsToBounds(true);
        // Pages 0 and 1 are filled here because DisplayPatternPageWindow starts with just these as
        // loaded and will not report them for loading; the other views wait for
        // loadImageViewAtPage.
        if (i <= 1) {
            imageView->setImage(imageAtPage(static_cast<int32_t>(i)));
            m_scrollView->addSubview(imageView);
        }
        m_imageViews.push_back(imageView);
    }
    view()->addSubview(m_scrollView);
    m_confirmPageView = displaytool::CWContentUnavailableView::create(
        {0, static_cast<double>(count) * height, width, height}, localizedString("DISPLAY_TOOL_COMPLETE_TITLE"));
    m_confirmPageView->setMessage(localizedString("DISPLAY_TOOL_COMPLETE_MESSAGE"));
    m_confirmPageView->setButtonTitle(localizedString("DONE"));
    // The code is 0 when no mark is left and 1 when there is at least one, so a mark that was
    // removed does not count.
    m_confirmPageView->setButtonAction(guarded([this] { endTestWithStatusCode(m_allResults.empty() ? 0 : 1); }));
    m_confirmPageView->setBackgroundColor(ui::Color::blackColor());
    m_scrollView->addSubview(m_confirmPageView);
    m_currentImageView = m_imageViews.front();
    m_currentImagePage = 0;
    m_currentImageView->addSubview(m_drawableView);
}

void DisplayPatternToolViewController::addPanGesture()
{
    // The controller owns the recognizer, so a strong capture in its target would be a cycle that
    // keeps both alive.
    std::weak_ptr<DisplayPatternToolViewController> weak = self();
    m_panGesture = ui::PanGestureRecognizer::create();
    m_panGesture->addTarget(weak, [weak](ui::GestureRecognizer& recognizer) {
        if (auto me = weak.lock())
            me->panOccurred(static_cast<ui::PanGestureRecognizer&>(recognizer));
    });
    // A second finger is admitted only when the inputs allow brightness changes, because
    // panOccurred reads two touches as a brightness drag.
    m_panGesture->setMaximumNumberOfTouches(m_inputs->brightnessAdjustable() ? 2 : 1);
    m_panGesture->setMinimumNumberOfTouches(1);
    m_panGesture->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(self()));
    view()->addGestureRecognizer(m_panGesture);
}

void DisplayPatternToolViewController::addTapGesture()
{
    // Weak for the same reason as in addPanGesture.
    std::weak_ptr<DisplayPatternToolViewController> weak = self();
    m_tapGesture = ui::TapGestureRecognizer::create();
    m_tapGesture->addTarget(weak, [weak](ui::GestureRecognizer& recognizer) {
        if (auto me = weak.lock())
            me->tapOccurred(static_cast<ui::TapGestureRecognizer&>(recognizer));
    });
    m_tapGesture->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(self()));
    view()->addGestureRecognizer(m_tapGesture);
}

// Paging ------------------------------------------------------------------------------------------------------

void DisplayPatternToolViewController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    // No live selection rectangle while the pages move.
    if (m_drawableView)
        m_drawableView->removeFromSuperview();
    if (!m_pagingQueue || hasEnded())
        return;
    // Offset and height are read here and passed by value, so the paging queue does not have to
    // touch the scroll view.
    const double offsetY = scrollView.contentOffset().y;
    const double pageHeight = scrollView.frame().height();
    // The queued block owns the controller, which therefore cannot be destroyed while a page move
    // is waiting.
    auto me = self();
    m_pagingQueue->asyncSettled([me, offsetY, pageHeight] { me->pageMoved(offsetY, pageHeight); });
}

// Runs on the paging queue, so page moves are handled in the order of the scroll events. An offset
// that stays on the same page ends at the first test, and only a change of page reaches the
// loading, the brightness and the backlight.
void DisplayPatternToolViewController::pageMoved(double offsetY, double pageHeight)
{
    DisplayPatternPageWindow::Move move;
    if (hasEnded() || !m_pageWindow->moveTo(DisplayPatternPageWindow::pageForOffset(offsetY, pageHeight), &move))
        return;
    for (int32_t page : move.unload)
        unloadImageViewAtPage(page);
    for (int32_t page : move.load)
        loadImageViewAtPage(page);
    // Undoes a brightness drag made on the page before, so that each new page is seen at full
    // brightness when the inputs ask for it.
    if (m_inputs->resetBrightnessOnChange())
        animateToBrightness(1.0);
    // The paging queue has its own page number in m_pageWindow; m_page is the copy for the main
    // thread and is written there.
    const int32_t shown = move.to;
    auto me = self();
    performOnMain([me, shown] {
        me->m_page = shown;
        // Each page change renews the 30-second backlight.
        me->renewBacklightAssertion(kBacklightReason, kBacklightTimeout);
    });
}

// The image is made on the paging queue and only handed to its view on the main thread, which
// keeps that work from holding up the scrolling.
void DisplayPatternToolViewController::loadImageViewAtPage(int32_t page)
{
    // The confirmation page counts as a page of the scroll but has no entry in m_testImages or
    // m_imageViews.
    if (page < 0 || static_cast<size_t>(page) >= m_testImages.size())
        return;
    auto image = imageAtPage(page);
    auto me = self();
    performOnMain([me, page, image] {
        const auto& imageView = me->m_imageViews[static_cast<size_t>(page)];
        imageView->setImage(image);
        // Pages 0 and 1 may still be in place from setupView; a view that is already there keeps
        // its position among the subviews.
        if (imageView->superview() != me->m_scrollView)
            me->m_scrollView->addSubview(imageView);
    });
}

// The marks are subviews of the image view, so they leave the screen with it and return when the
// page is loaded again. m_imageViews keeps the view alive in between.
void DisplayPatternToolViewController::unloadImageViewAtPage(int32_t page)
{
    if (page < 0 || static_cast<size_t>(page) >= m_testImages.size())
        return;
    auto me = self();
    performOnMain([me, page] {
        const auto& imageView = me->m_imageViews[static_cast<size_t>(page)];
        imageView->setImage(nullptr);
        imageView->removeFromSuperview();
    });
}

void DisplayPatternToolViewController::scrollViewDidEndDecelerating(ui::ScrollView&)
{
    if (!m_pagingQueue || hasEnded())
        return;
    // Through the paging queue: the page at rest is the one the movements before it reached.
    auto me = self();
    m_pagingQueue->asyncSettled([me] {
        const int32_t page = me->m_pageWindow->page();
        me->performOnMain([me, page] { me->cameToRest(page); });
    });
}

// After setupView, this is the only place that changes which image receives marks. While the pages
// move, m_page may run ahead, but m_currentImageView and m_currentImagePage stay on the last image
// that came to rest.
void DisplayPatternToolViewController::cameToRest(int32_t page)
{
    m_page = page;
    const bool imagePage = page >= 0 && static_cast<size_t>(page) < m_imageViews.size();
    // Both recognizers are off on the confirmation page, so a touch there cannot add a mark to the
    // last image.
    m_panGesture->setEnabled(imagePage);
    m_tapGesture->setEnabled(imagePage);
    if (!imagePage)
        return;
    m_currentImageView = m_imageViews[static_cast<size_t>(page)];
    m_currentImagePage = page;
    // Below the marks already on that page.
    m_currentImageView->insertSubview(m_drawableView, 0);
}

// Marking ------------------------------------------------------------------------------------------------------

ui::Rect DisplayPatternToolViewController::markRectangle(const ui::Point& origin, const ui::Point& point,
                                                         double minimum)
{
    // Works on one axis at a time. A drag shorter than the minimum is stretched in its own
    // direction with the origin as one edge: for origin 100 and minimum 20, point 110 gives 100 to
    // 120 and point 95 gives 80 to 100. A longer drag is used as it is, so point 60 gives start 60
    // and length 40. With no movement the side extends towards larger values.
    auto side = [minimum](double o, double p, double& start, double& length) {
        start = std::fabs(o - p) < minimum ? (p >= o ? o : o - minimum) : std::min(o, p);
        length = std::max(std::fabs(o - p), minimum);
    };
    double x, y, width, height;
    side(origin.x, point.x, x, width);
    side(origin.y, point.y, y, height);
    return {x, y, width, height};
}

void DisplayPatternToolViewController::tapOccurred(ui::TapGestureRecognizer& tap)
{
    if (hasEnded())
        return;
    // The location is taken in the controller's view but used inside the image view; the two agree
    // because each image view has that view's size and the page at rest fills it.
    m_originPoint = tap.locationInView(view().get());
    const double length = m_inputs->minimumSquareLength();
    // The square is centred on the tap: length 20 at (50, 60) gives origin (40, 50).
    m_rectangle = {m_originPoint.x - 0.5 * length, m_originPoint.y - 0.5 * length, length, length};
    addedRectangleView();
}

// Each way a pan can finish must come through here, because scrolling was switched off at its
// start and would otherwise stay off.
void DisplayPatternToolViewController::endPan()
{
    m_currentPanType = kPanNone;
    m_scrollView->setScrollEnabled(true);
}

// Handles marking and brightness drags alike. The number of touches at the start fixes the kind,
// which m_currentPanType keeps until endPan, so a finger added or lifted midway does not turn one
// into the other.
void DisplayPatternToolViewController::panOccurred(ui::PanGestureRecognizer& pan)
{
    if (hasEnded())
        return;
    const auto state = pan.state();
    const ui::Point point = pan.locationInView(view().get());
    // The start does not return; it goes on below like a movement, so a marking drag has a
    // rectangle of its own from its first event.
    if (state == ui::GestureRecognizerState::Began) {
        m_originPoint = point;
        // With scrolling left on, the same drag would also move the pages.
        m_scrollView->setScrollEnabled(false);
        m_currentPanType = pan.numberOfTouches() >= 2 ? kPanBrightness : kPanMark;
    }
    if (state == ui::GestureRecognizerState::Cancelled || state == ui::GestureRecognizerState::Failed) {
        // Nothing is marked and scrolling comes back, whichever kind of pan it was.
        endPan();
        m_drawableView->setShouldDraw(false);
        m_drawableView->setNeedsDisplay();
        return;
    }
    // Without a start there is no origin to measure from, so such an event is dropped.
    if (m_currentPanType == kPanNone)
        return;
    if (m_currentPanType == kPanBrightness) {
        // Since y grows downwards, dragging up gives a positive difference and a brighter screen;
        // a drag of kBrightnessDragPoints changes the brightness by 1.
        if (auto asker = responder())
            asker->setScreenToBrightness(mainScreenBrightness() + (m_originPoint.y - point.y) / kBrightnessDragPoints,
                                         false);
        // The origin follows the finger because the change is added to the current brightness; a
        // fixed origin would count the same distance again at each event.
        m_originPoint = point;
        if (state == ui::GestureRecognizerState::Ended) {
            endPan();
            // A fast flick goes all the way: downward velocity is positive and leads to 0, upward
            // leads to 1. A slower end keeps the brightness the drag had reached.
            const double velocity = pan.velocityInView(view().get()).y;
            if (velocity > kFlickVelocity)
                animateToBrightness(0.0);
            else if (velocity < -kFlickVelocity)
                animateToBrightness(1.0);
        }
        return;
    }
    if (state == ui::GestureRecognizerState::Ended) {
        endPan();
        m_drawableView->setShouldDraw(false);
        m_drawableView->setNeedsDisplay();
        // The mark takes m_rectangle as the last movement left it, so it matches the outline that
        // was just hidden.
        addedRectangleView();
        return;
    }
    m_rectangle = markRectangle(m_originPoint, point, m_inputs->minimumSquareLength());
    updateSelectedRegionOnScreen();
}

void DisplayPatternToolViewController::updateSelectedRegionOnScreen()
{
    m_drawableView->setOriginPoint(m_originPoint);
    m_drawableView->setRectangle(m_rectangle);
    m_drawableView->setShouldDraw(true);
    m_drawableView->setNeedsDisplay();
}

// Turns m_rectangle into a mark on the current image and a record for the results. The shared tag
// lets a removal find the right record; within a run tags only grow, so a removed mark's tag does
// not come back.
void DisplayPatternToolViewController::addedRectangleView()
{
    if (!m_currentImageView)
        return;
    // The fill is clear at first, which leaves removeShape free to show a chosen mark by filling
    // it.
    auto mark = DAShapeView::rectangleWithFrame(m_rectangle, m_inputs->drawColor(), ui::Color::clearColor());
    const int32_t tag = m_currentTag++;
    mark->setTag(tag);
    std::weak_ptr<DisplayPatternToolViewController> weak = self();
    // The mark owns its recognizer, so capturing the mark strongly would make a cycle.
    std::weak_ptr<DAShapeView> weakMark = mark;
    auto removal = ui::TapGestureRecognizer::create();
    removal->addTarget(weak, [weak, weakMark](ui::GestureRecognizer&) {
        auto me = weak.lock();
        auto shape = weakMark.lock();
        if (me && shape && !me->hasEnded())
            me->removeShape(shape);
    });
    mark->addGestureRecognizer(removal);
    m_currentImageView->addSubview(mark);
    // The image is the one the mark is drawn on, whatever page the scroll has reached since.
    core::MutableDictionary record;
    // Passing through float gives the stored doubles single precision, so 0.1 is recorded as about
    // 0.1000000015.
    record.set("xPos", static_cast<double>(static_cast<float>(m_rectangle.x())));
    record.set("yPos", static_cast<double>(static_cast<float>(m_rectangle.y())));
    record.set("width", static_cast<double>(static_cast<float>(m_rectangle.width())));
    record.set("height", static_cast<double>(static_cast<float>(m_rectangle.height())));
    // This is the file name of the run's copy, a fresh identifier with the asset's extension, and
    // not the asset's own name.
    record.set("image", lastPathComponent(m_testImages[static_cast<size_t>(m_currentImagePage)]));
    record.set("tag", static_cast<int64_t>(tag));
    // Read at the moment of marking, so marks on one image may carry different values after a
    // brightness drag.
    record.set("brightness", static_cast<double>(static_cast<float>(mainScreenBrightness())));
    m_allResults.push_back(record.build());
}

// Fills the mark so that the wearer sees which one the sheet asks about. Removing takes away the
// view and its record, while cancelling only makes the fill clear again and keeps both.
void DisplayPatternToolViewController::removeShape(const std::shared_ptr<DAShapeView>& mark)
{
    mark->setBackgroundColor(m_inputs->drawColor());
    std::weak_ptr<DAShapeView> weakMark = mark;
    // The tag is copied out of the view, so the record can be removed even if the view is gone
    // when the action runs.
    const int32_t tag = static_cast<int32_t>(mark->tag());
    ZUICActionSheetController::Items actions{
        ZUICActionSheetItem::actionWithTitle(localizedString("REMOVE"), ZUICActionSheetItem::kStyleDestructive,
                                             std::function<void()>(guarded([this, weakMark, tag] {
                                                 if (auto shape = weakMark.lock())
                                                     shape->removeFromSuperview();
                                                 removeResultWithTag(tag);
                                             }))),
        ZUICActionSheetItem::actionWithTitle(localizedString("CANCEL"), ZUICActionSheetItem::kStyleDefault,
                                             std::function<void()>(guarded([weakMark] {
                                                 if (auto shape = weakMark.lock())
                                                     shape->setBackgroundColor(ui::Color::clearColor());
                                             }))),
    };
    auto sheet = ZUICAlertSheetController::alertSheetControllerWithActions(std::move(actions),
                                                                          localizedString("REMOVE_ITEM"),
                                                                          std::nullopt, 0);
    sheet->setUseNonWindowPresentation(true);
    sheet->setDelegate(std::static_pointer_cast<ZUICActionSheetControllerDelegate>(self()));
    presentViewController(sheet, true);
}

// A tag belongs to at most one record, so the first match is enough. A tag that is not found
// changes nothing, and removing twice is the same as removing once.
void DisplayPatternToolViewController::removeResultWithTag(int32_t tag)
{
    auto found = std::find_if(m_allResults.begin(), m_allResults.end(), [tag](const core::Dictionary& record) {
        const auto* value = record.find("tag");
        return value && value->isInteger() && value->integerValue() == tag;
    });
    if (found != m_allResults.end())
        m_allResults.erase(found);
}

void DisplayPatternToolViewController::actionSheetControllerDidDismissWithActionAtIndexPath(
    ZUICActionSheetController&, std::optional<ui::IndexPath>)
{
    // The crown scrolls the pages again.
    if (m_scrollView)
        m_scrollView->becomeFirstResponder();
}

// Brightness and colour ---------------------------------------------------------------------------------------

void DisplayPatternToolViewController::saveAndMaximizeBrightness()
{
    // Read before the screen is brightened, or the raised value would be taken for the wearer's
    // own. The flag then tells resetBrightness that there is something to put back.
    m_originalScreenBrightness = static_cast<float>(mainScreenBrightness());
    m_brightnessSaved = true;
    if (auto asker = responder())
        asker->setScreenToBrightness(1.0, false);
}

void DisplayPatternToolViewController::resetBrightness()
{
    // Only a brightness that was raised is put back: an end before the screen appeared leaves it as it is.
    if (!m_brightnessSaved)
        return;
    // Lowered before the request, so a second clean-up does not set the brightness again.
    m_brightnessSaved = false;
    if (auto asker = responder())
        asker->setScreenToBrightness(m_originalScreenBrightness, false);
}

void DisplayPatternToolViewController::animateToBrightness(double brightness)
{
    if (auto asker = responder())
        asker->setScreenToBrightness(brightness, true);
}

void DisplayPatternToolViewController::saveColorAdjustmentStates()
{
    if (!m_blueLightClient || !m_adaptationClient)
        return;
    BlueLightClient::Status status;
    m_blueLightClient->getBlueLightStatus(&status);
    m_blueLightStatusActive = status.active;
    m_colorAdaptationStatus = m_adaptationClient->getEnabled();
    // Set only after both states have been read through both clients; resetColorAdjustmentStates
    // relies on it and uses the clients without testing them.
    m_colorStatesSaved = true;
}

void DisplayPatternToolViewController::disableAdaptationAndBlueLightReduction()
{
    if (!m_blueLightClient || !m_adaptationClient)
        return;
    m_blueLightClient->setActive(false);
    m_adaptationClient->setEnabled(false);
}

void DisplayPatternToolViewController::resetColorAdjustmentStates()
{
    if (!m_colorStatesSaved)
        return;
    // As with the brightness, the saved states are put back once and later calls do nothing.
    m_colorStatesSaved = false;
    m_blueLightClient->setActive(m_blueLightStatusActive);
    m_adaptationClient->setEnabled(m_colorAdaptationStatus);
}

// The end ------------------------------------------------------------------------------------------------------

void DisplayPatternToolViewController::cleanUp()
{
    // Each reset checks its own saved flag, so this also works for a test that ended during set-up
    // or before its screen appeared.
    resetBrightness();
    if (m_disableAmbientLightAdaptation)
        resetColorAdjustmentStates();
    DAInteractiveTestController::cleanUp();
}

// A run without its images (-2) gives an empty dictionary. Any other code, -3 included, gives the
// screen size and a list of marks, which is empty when there are none.
core::Dictionary DisplayPatternToolViewController::parseResults(int64_t code) const
{
    if (code == -2)
        return {};
    core::MutableArray marks;
    for (const auto& record : m_allResults) {
        core::MutableDictionary mark;
        // The tag only ties a record to its view during the run, so it is left out; the other keys
        // are copied unchanged.
        for (const auto& [key, value] : record)
            if (key != "tag")
                mark.set(key, value);
        marks.append(mark.build());
    }
    const ui::Rect screen = ui::Screen::mainScreen()->bounds();
    return core::Dictionary{{"displayResX", static_cast<double>(static_cast<float>(screen.width()))},
                            {"displayResY", static_cast<double>(static_cast<float>(screen.height()))},
                            {"anomaliesDetected", marks.build()}};
}

// The first code wins, since a later call returns before any results are built. The Done button
// and the failures in set-up both end here, which attaches the results in one place.
void DisplayPatternToolViewController::endTestWithStatusCode(int64_t code)
{
    if (hasEnded())
        return;
    DAInteractiveTestController::endTestWithStatusCode(code, parseResults(code));
}
