/*
 * Runs the display pattern tool end to end in a hidden watch environment with virtual time,
 * injected touches and crown movements, and checks its marks, page window, brightness requests and
 * final result. ToolHarness joins the pieces: its setup() hands the controller validated inputs
 * and a FakeResponder, which delivers images and applies brightness, and run() goes on to start it
 * and show the window. Touches need run() first, since it creates the injector. Scrolling passes
 * through the paging queue and back, so results are read only after virtual time has moved on. The
 * tests build a fresh harness for themselves, and those that loop over a table build one per case.
 */
#include <Core/TemporaryWatchRoot.h>
#include <Core/Thread.h>
#include <Core/VirtualClock.h>
#include <Sensors/BrightnessSystemClient.h>
#include <System/DisplayState.h>
#include <Testery/Common/testing/DAAlertChoice.h>
#include <Testery/Diagnostic-3906/DisplayPatternToolViewController.h>
#include <UI/Image.h>
#include <UI/Screen.h>
#include <UI/TouchInjector.h>
#include <UI/Window.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

// The app's side: each asset answered from another thread (or not at all), brightness requests applied to the
// watch's display as the app does.
class FakeResponder : public VKResponder {
public:
    // A name that is not in this map is answered with no data, which is how a test makes a
    // delivery fail.
    std::map<std::string, core::Data> assets;
    std::vector<std::string> asked;
    std::vector<std::pair<double, bool>> brightness;
    std::function<void(const std::string&)> onAsk;
    std::mutex mutex;

    // The answer is looked up and the lock released before onAsk and the completion run, so either
    // may come back into this object without deadlocking on the mutex.
    void getAsset(const std::string& name, AssetCompletion completion) override
    {
        std::optional<core::Data> data;
        {
            std::lock_guard lock(mutex);
            asked.push_back(name);
            if (auto it = assets.find(name); it != assets.end())
                data = it->second;
        }
        // Runs after the request is recorded but before the data is delivered, so a hook can
        // change the disk between a fetch and the write that follows it.
        if (onAsk)
            onAsk(name);
        // The completion runs on a foreign thread, yet the join means it has finished when
        // getAsset returns. The controller therefore gets its answer off the calling thread while
        // the test stays deterministic.
        auto thread = core::Thread::create("test.responder", [completion, data] { completion(data); });
        thread->join();
    }
    void setScreenToBrightness(double value, bool animate) override
    {
        std::lock_guard lock(mutex);
        // Requests are kept in order with their animate flag, so tests can tell the first, the
        // last and the number of them; the display takes the value at once even when animation was
        // asked for.
        brightness.emplace_back(value, animate);
        sys::DisplayState::shared()->setBrightness(value);
    }
};

// One flat colour at the screen's full pixel size and scale 1, encoded as PNG whatever name the
// asset is later given, so "white.jpg" in the tests also holds PNG bytes.
core::Data pattern(uint32_t argb)
{
    const auto size = ui::Screen::mainScreen()->pixelSize();
    const int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
    ui::Image image(w, h, 1, std::vector<uint32_t>(static_cast<size_t>(w * h), argb));
    auto png = image.pngData();
    return core::Data(std::move(png));
}

core::Dictionary parameters(std::vector<std::string> images, core::Dictionary extra = {})
{
    core::MutableArray names;
    for (auto& n : images)
        names.append(n);
    core::MutableDictionary d;
    d.set("testImages", names.build());
    d.set("drawColor", "#FF0000");
    d.set("minimumSquareLength", 20);
    d.set("randomizeImageOrder", false);
    // The extras go in last, so a test can override a default: passing randomizeImageOrder as true
    // replaces the false set above.
    for (const auto& [k, v] : extra)
        d.set(k, v);
    return d.build();
}

// Members are destroyed in reverse order, so the watch root and the virtual clock, declared first,
// outlive the controller, window and injector that are built after them.
class ToolHarness {
public:
    core::TemporaryWatchRoot root;
    core::VirtualTime time;
    std::shared_ptr<FakeResponder> responder = std::make_shared<FakeResponder>();
    std::shared_ptr<DisplayPatternToolViewController> test = std::make_shared<DisplayPatternToolViewController>();
    std::shared_ptr<ui::Window> window = ui::Window::createOnMainScreen();
    std::unique_ptr<ui::TouchInjector> touches;

    ToolHarness()
    {
        // A starting brightness other than the maximum, so that a saved or restored 0.4 cannot be
        // mistaken for the 1.0 the controller asks for.
        sys::DisplayState::shared()->setBrightness(0.4);
        const uint32_t colors[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF808080, 0xFF000000};
        for (int i = 0; i < 6; ++i)
            responder->assets["p" + std::to_string(i) + ".png"] = pattern(colors[i]);
        // As the runtime does: the window exists (hidden) before set-up.
        window->setRootViewController(test);
    }
    ~ToolHarness()
    {
        // Teardown comes first, while the window still holds the controller; only then is the
        // window hidden and its root released.
        test->teardown();
        window->setHidden(true);
        window->setRootViewController(nullptr);
    }

    void setup(core::Dictionary params)
    {
        auto inputs = std::make_shared<DisplayPatternToolInputs>();
        ASSERT_TRUE(inputs->validateAndInitializeParameters(params));
        test->setupWithInputs(inputs, responder);
    }
    void run(core::Dictionary params)
    {
        setup(std::move(params));
        // Set-up may already have ended the test. In that case start and the window are both
        // skipped, so the view does not appear and no brightness is saved or raised.
        if (!test->isFinished())
            test->start();
        if (!test->isFinished()) {
            window->makeKeyAndVisible();
            window->layoutIfNeeded();
        }
        touches = std::make_unique<ui::TouchInjector>(window);
    }
    // Four steps of 10 ms rather than one of 40 ms: a scroll movement hops from the main queue to
    // the paging queue and back, and each step gives work queued by the previous one another turn.
    void settle()
    {
        for (int i = 0; i < 4; ++i)
            time.advance(0.01);
    }
    // Scrolls by `points`, then lets the scroll come to rest on a whole page.
    void crown(double points)
    {
        // The movement is settled before the crown stops, so the page change is handled on its own
        // first, and the coming to rest then acts on the page it reached.
        test->scrollView()->crownScroll(points);
        settle();
        test->scrollView()->crownDidStop();
        settle();
    }
    double pageHeight() const { return test->scrollView()->frame().height(); }
    void tap(ui::Point p)
    {
        touches->tap(p);
        // Half a second of virtual time lets the tap be handled and keeps it apart from the next
        // one.
        time.advance(0.5);
    }
    void drag(ui::Point from, ui::Point to)
    {
        touches->drag(from, to, 0.3);
        time.advance(0.4);
    }
    // The fallback is a value no test expects, so a result without a status fails the comparison
    // instead of passing as 0.
    int64_t status() const { return test->result()->statusCode().value_or(-424242); }
    // Gives an empty array both when the key is absent and when it holds no marks; a test that
    // must tell the two apart checks the key itself, as the set-up failure test does.
    core::Array anomalies() const
    {
        const auto* a = test->result()->data().find("anomaliesDetected");
        return a && a->isArray() ? *a->ifArray() : core::Array{};
    }
    std::set<int32_t> loadedPages() const
    {
        std::set<int32_t> pages;
        // A page counts as loaded only when its view has an image and also sits in the scroll
        // view, so a page that is only half unloaded drops out of the set.
        for (size_t i = 0; i < test->imageViews().size(); ++i)
            if (test->imageViews()[i]->image() && test->imageViews()[i]->superview() == test->scrollView())
                pages.insert(static_cast<int32_t>(i));
        return pages;
    }
    std::vector<std::string> filesInFolder() const
    {
        std::vector<std::string> names;
        if (!test->imageFiles())
            return names;
        for (const auto& entry : fs::directory_iterator(test->imageFiles()->hostFolder()))
            names.push_back(entry.path().filename().string());
        return names;
    }
};

std::string fileName(const std::string& path)
{
    // Without a slash, rfind gives npos, and npos + 1 wraps to 0, so the whole string comes back
    // unchanged.
    return path.substr(path.rfind('/') + 1);
}

}

TEST(DisplayPatternTool, SetUpKeepsEachImageInItsOwnFileInInputOrder)
{
    ToolHarness h;
    // All three assets have the same pixels, so file names derived from the contents alone would
    // collide and leave fewer than three distinct names below.
    h.responder->assets["grid.png"] = pattern(0xFFFFFFFF);
    h.responder->assets["white.jpg"] = pattern(0xFFFFFFFF);
    h.responder->assets["a.png/x"] = pattern(0xFFFFFFFF);
    h.setup(parameters({"grid.png", "white.jpg", "a.png/x"}));
    ASSERT_FALSE(h.test->isFinished());
    const auto& images = h.test->testImages();
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(fs::path(images[0]).extension(), ".png");
    EXPECT_EQ(fs::path(images[1]).extension(), ".jpg");
    EXPECT_EQ(fileName(images[2]).size(), 36u) << "a host text after the dot is no extension: " << images[2];
    std::set<std::string> distinct;
    for (const auto& path : images) {
        // The text after the last dot of "a.png/x" is "png/x". Used as an extension it would bring
        // a slash into the path, and the parent would no longer be the run's folder.
        EXPECT_EQ(fs::path(path).parent_path(), h.test->imageFiles()->hostFolder());
        // The mask keeps all the permission bits, so this is an exact match: owner read and write,
        // and nothing for group or others.
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
        distinct.insert(fileName(path));
    }
    EXPECT_EQ(distinct.size(), 3u);
    EXPECT_EQ(h.filesInFolder().size(), 3u) << "nothing half-written is left beside them";
    EXPECT_EQ(h.test->currentTag(), 1);
    EXPECT_EQ(h.test->page(), 0);
    EXPECT_TRUE(h.test->allResults().empty());
}

// The order itself is not compared, because a random shuffle may return the input order. Six
// distinct paths and six files show that no image was lost or repeated.
TEST(DisplayPatternTool, RandomOrderIsAPermutationOfTheImages)
{
    ToolHarness h;
    h.setup(parameters({"p0.png", "p1.png", "p2.png", "p3.png", "p4.png", "p5.png"},
                       {{"randomizeImageOrder", true}}));
    std::set<std::string> files(h.test->testImages().begin(), h.test->testImages().end());
    EXPECT_EQ(files.size(), 6u);
    EXPECT_EQ(h.filesInFolder().size(), 6u);
}

TEST(DisplayPatternTool, SetUpFailuresEndTheTestAtOnce)
{
    struct Case {
        const char* what;
        std::vector<std::string> images;
        bool noResponder;
        bool blockFolderAtSecond;
        int64_t status;
        // Set-up asks for images one at a time and stops at the first failure. With p0, missing,
        // p2 the count is 2: p0 is delivered and written, missing.png fails, and p2 is not
        // requested.
        size_t asked;
        size_t files;
        // Whether the result carries the marks array. An undelivered image (-2) ends with empty
        // data, while a failed write (-3) still reports the array.
        bool data;
    };
    const Case cases[] = {
        {"second of three not delivered", {"p0.png", "missing.png", "p2.png"}, false, false, -2, 2, 1, false},
        {"first not delivered", {"missing.png"}, false, false, -2, 1, 0, false},
        {"no responder", {"p0.png"}, true, false, -2, 0, 0, false},
        {"second of three cannot be written", {"p0.png", "p1.png", "p2.png"}, false, true, -3, 2, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ToolHarness h;
        if (c.blockFolderAtSecond) {
            // The hook acts during the second request, when p0.png is already on disk, so that
            // file moves away with the folder and p1.png is the first write to fail.
            h.responder->onAsk = [&h](const std::string& name) {
                if (name != "p1.png")
                    return;
                // The run's folder is moved away and a file put in its place: the next write fails.
                const std::string folder = h.test->imageFiles()->hostFolder();
                fs::rename(folder, folder + ".moved");
                std::ofstream(folder) << "in the way";
            };
        }
        // Set-up is called directly here because the harness's own setup() always passes its
        // responder, and one case needs a null one.
        auto inputs = std::make_shared<DisplayPatternToolInputs>();
        ASSERT_TRUE(inputs->validateAndInitializeParameters(parameters(c.images)));
        h.test->setupWithInputs(inputs, c.noResponder ? nullptr : h.responder);
        EXPECT_TRUE(h.test->isFinished());
        EXPECT_EQ(h.status(), c.status);
        EXPECT_EQ(h.responder->asked.size(), c.asked);
        EXPECT_TRUE(h.test->testImages().empty());
        size_t files = 0;
        if (h.test->imageFiles()) {
            std::string folder = h.test->imageFiles()->hostFolder();
            // The file written for p0.png went along with the renamed folder; the old path is now
            // a plain file and cannot be iterated.
            if (c.blockFolderAtSecond)
                folder += ".moved";
            for (const auto& entry : fs::directory_iterator(folder))
                files += entry.is_regular_file();
        }
        EXPECT_EQ(files, c.files) << "files written before the failure are kept";
        EXPECT_EQ(h.test->result()->data().contains("anomaliesDetected"), c.data);
        // Nothing is built or taken after such an end, and the brightness is left alone.
        h.test->start();
        EXPECT_FALSE(h.test->scrollView());
        EXPECT_FALSE(h.test->heldBacklightAssertion());
        // Called here so that the brightness checks below also cover clean-up. The harness
        // destructor calls teardown again, so a second call must do no harm.
        h.test->teardown();
        EXPECT_TRUE(h.responder->brightness.empty());
        EXPECT_DOUBLE_EQ(sys::DisplayState::shared()->brightness(), 0.4);
    }
}

// With three images, page i starts at i * H: the images lie at 0, H and 2H, the confirmation at
// 3H, and the content is 4H high. On page 0 the only neighbour is page 1, so the third view is not
// yet in the scroll view.
TEST(DisplayPatternTool, PagesAreLaidOutOnePerImageWithTheConfirmationAfterThem)
{
    ToolHarness h;
    h.run(parameters({"p0.png", "p1.png", "p2.png"}));
    const double H = h.pageHeight(), W = h.test->scrollView()->frame().width();
    ASSERT_EQ(h.test->imageViews().size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(h.test->imageViews()[i]->frame(), (ui::Rect{0, static_cast<double>(i) * H, W, H}));
    EXPECT_EQ(h.loadedPages(), (std::set<int32_t>{0, 1}));
    EXPECT_FALSE(h.test->imageViews()[2]->superview());
    EXPECT_EQ(h.test->confirmPageView()->frame(), (ui::Rect{0, 3 * H, W, H}));
    EXPECT_EQ(h.test->scrollView()->contentSize().height, 4 * H);
    EXPECT_EQ(h.test->drawableView()->superview(), h.test->imageViews()[0]);
    EXPECT_TRUE(h.test->scrollView()->isFirstResponder());
    EXPECT_TRUE(h.window->firstResponder() == h.test->scrollView());
    // Brightness: saved when the view appeared, then the maximum; a backlight assertion of 30 s.
    EXPECT_FLOAT_EQ(h.test->originalScreenBrightness(), 0.4f);
    // The first request is the one made on appearing: straight to the maximum, without animation.
    ASSERT_FALSE(h.responder->brightness.empty());
    EXPECT_EQ(h.responder->brightness.front(), (std::pair<double, bool>{1.0, false}));
    auto assertion = h.test->heldBacklightAssertion();
    ASSERT_TRUE(assertion);
    h.test->start();   // a second start takes no second assertion
    EXPECT_EQ(h.test->heldBacklightAssertion(), assertion);
}

TEST(DisplayPatternTool, PagingKeepsTheShownPageAndItsNeighbours)
{
    struct Case {
        const char* what;
        // Each entry is a separate crown movement that comes to rest before the next, so {4, -3}
        // goes to page 4, then to page 1, and tests the unloading of 3, 4 and 5 as well as the
        // loading of 0, 1 and 2.
        std::vector<double> pages;   // each a crown movement, in pages
        int32_t page;
        // The page and its direct neighbours, cut to the pages that are images. With six images,
        // page 6 is the confirmation, so of 5, 6 and 7 only 5 remains; a jump from 0 to 3 must
        // load 2, 3 and 4 and drop 0 and 1.
        std::set<int32_t> loaded;
    };
    const Case cases[] = {
        {"one page down", {1}, 1, {0, 1, 2}},
        {"to page 3 and back to 2", {1, 1, 1, -1}, 2, {1, 2, 3}},
        {"a jump of three", {3}, 3, {2, 3, 4}},
        {"a jump to the last image", {5}, 5, {4, 5}},
        {"to the confirmation page", {6}, 6, {5}},
        {"a jump back", {4, -3}, 1, {0, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ToolHarness h;
        h.run(parameters({"p0.png", "p1.png", "p2.png", "p3.png", "p4.png", "p5.png"}));
        for (double pages : c.pages)
            h.crown(pages * h.pageHeight());
        EXPECT_EQ(h.test->page(), c.page);
        EXPECT_EQ(h.loadedPages(), c.loaded);
    }
}

TEST(DisplayPatternTool, OverscrollAboveTheFirstPageGivesPageMinusOne)
{
    ToolHarness h;
    h.run(parameters({"p0.png", "p1.png", "p2.png"}));
    // An offset of -0.6 pages is past the middle, so the nearest page is -1. Its window of -2, -1
    // and 0 holds one real image, which means page 1 is unloaded here and has to be loaded again
    // on the way back.
    h.test->scrollView()->setContentOffset({0, -0.6 * h.pageHeight()});
    h.settle();
    EXPECT_EQ(h.test->page(), -1);
    EXPECT_EQ(h.loadedPages(), (std::set<int32_t>{0}));
    EXPECT_FALSE(h.test->drawableView()->superview()) << "no live rectangle while the pages move";
    h.test->scrollView()->setContentOffset({0, 0});
    h.settle();
    EXPECT_EQ(h.test->page(), 0);
    EXPECT_EQ(h.loadedPages(), (std::set<int32_t>{0, 1}));
}

TEST(DisplayPatternTool, RestingOnTheConfirmationPageTurnsMarkingOffUntilBackOnAnImage)
{
    ToolHarness h;
    h.run(parameters({"p0.png", "p1.png"}));
    h.crown(h.pageHeight() * 0.3);   // not past the middle: the same page
    EXPECT_EQ(h.test->page(), 0);
    EXPECT_EQ(h.test->drawableView()->superview(), h.test->imageViews()[0]);
    // The 0.3 page movement came to rest back on page 0, so two full pages from there reach page
    // 2, which is the confirmation because only images 0 and 1 exist.
    h.crown(2 * h.pageHeight());
    EXPECT_EQ(h.test->page(), 2);
    EXPECT_FALSE(h.test->tapGesture()->isEnabled());
    EXPECT_FALSE(h.test->panGesture()->isEnabled());
    h.crown(-h.pageHeight());
    EXPECT_TRUE(h.test->tapGesture()->isEnabled());
    EXPECT_TRUE(h.test->panGesture()->isEnabled());
    EXPECT_EQ(h.test->drawableView()->superview(), h.test->imageViews()[1]);
    EXPECT_EQ(h.test->imageViews()[1]->subviews().front(), h.test->drawableView());
}

TEST(DisplayPatternTool, EachPageChangeRenewsTheBacklightAndMayResetTheBrightness)
{
    ToolHarness h;
    h.run(parameters({"p0.png", "p1.png", "p2.png"}, {{"resetBrightnessOnChange", true}}));
    // Holding the old assertion keeps its address in use, so the pointer comparison below cannot
    // be fooled by a new object placed at the same address.
    auto first = h.test->heldBacklightAssertion();
    // Drops the request made on appearing, so that the count of 1 below belongs to the page change
    // alone: one animated request, with none added by coming to rest.
    h.responder->brightness.clear();
    h.crown(h.pageHeight());
    EXPECT_NE(h.test->heldBacklightAssertion(), first);
    ASSERT_EQ(h.responder->brightness.size(), 1u);
    EXPECT_EQ(h.responder->brightness[0], (std::pair<double, bool>{1.0, true}));
}

TEST(DisplayPatternTool, MarksRecordTheirRectangleImageAndBrightness)
{
    ToolHarness h;
    h.run(parameters({"p0.png", "p1.png", "p2.png"}));
    h.tap({100, 100});
    ASSERT_EQ(h.test->allResults().size(), 1u);
    const auto& mark = h.test->allResults()[0];
    // With a minimum side of 20, the square is centred on the tap: 100 - 20 / 2 = 90 on both axes.
    EXPECT_DOUBLE_EQ(mark.find("xPos")->doubleValue(), 90);
    EXPECT_DOUBLE_EQ(mark.find("yPos")->doubleValue(), 90);
    EXPECT_DOUBLE_EQ(mark.find("width")->doubleValue(), 20);
    EXPECT_DOUBLE_EQ(mark.find("height")->doubleValue(), 20);
    // The mark names the stored file, not the asset name the app was asked for.
    EXPECT_EQ(mark.find("image")->stringValue(), fileName(h.test->testImages()[0]));
    EXPECT_EQ(mark.find("tag")->integerValue(), 1);
    EXPECT_DOUBLE_EQ(mark.find("brightness")->doubleValue(), 1.0);
    EXPECT_EQ(mark.keys(), (std::vector<std::string>{"xPos", "yPos", "width", "height", "image", "tag", "brightness"}));
    // Tag 1 went to this mark and the counter has moved on, so the next mark gets 2.
    EXPECT_EQ(h.test->currentTag(), 2);
    // The mark lives on its page.
    auto shape = h.test->imageViews()[0]->viewWithTag(1);
    ASSERT_TRUE(std::dynamic_pointer_cast<DAShapeView>(shape));
    EXPECT_DOUBLE_EQ(shape->alpha(), 0.5);
}

// Each axis is worked out alone: the side is the distance, raised to the minimum, and it grows
// from the start towards the finger. From (50, 50) to (55, 48), x stays 50 with width 20, while y
// goes up to 30 with height 20. A distance of zero counts as right or down, so the last case keeps
// y at 50.
TEST(DisplayPatternTool, DragRectanglesSpanFromTheStartTowardsTheFinger)
{
    struct Case {
        ui::Point from, to;
        ui::Rect rect;
    };
    const Case cases[] = {
        {{50, 50}, {55, 48}, {50, 30, 20, 20}},
        {{50, 50}, {10, 120}, {10, 50, 40, 70}},
        {{50, 50}, {45, 55}, {30, 50, 20, 20}},
        {{50, 50}, {150, 50}, {50, 50, 100, 20}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DisplayPatternToolViewController::markRectangle(c.from, c.to, 20), c.rect)
            << c.to.x << "," << c.to.y;

    ToolHarness h;
    h.run(parameters({"p0.png"}));
    // The drag begins where the finger has moved past the pan's hysteresis: (50, 62).
    h.touches->down({50, 50});
    h.touches->move({50, 62});
    EXPECT_EQ(h.test->currentPanType(), 1u);
    // From the origin (50, 62), the finger goes 40 left and 70 down: x = 50 - 40 = 10, y stays 62,
    // and the size is 40 by 70, both above the minimum of 20.
    h.touches->move({10, 132});
    EXPECT_EQ(h.test->drawableView()->rectangle(), (ui::Rect{10, 62, 40, 70}));
    EXPECT_TRUE(h.test->drawableView()->shouldDraw());
    h.touches->up(0);
    h.time.advance(0.1);
    ASSERT_EQ(h.test->allResults().size(), 1u);
    const auto& mark = h.test->allResults()[0];
    EXPECT_DOUBLE_EQ(mark.find("xPos")->doubleValue(), 10);
    EXPECT_DOUBLE_EQ(mark.find("yPos")->doubleValue(), 62);
    EXPECT_DOUBLE_EQ(mark.find("width")->doubleValue(), 40);
    EXPECT_DOUBLE_EQ(mark.find("height")->doubleValue(), 70);
    EXPECT_FALSE(h.test->drawableView()->shouldDraw());
    EXPECT_TRUE(h.test->scrollView()->isScrollEnabled());
    EXPECT_EQ(h.test->currentPanType(), 0u);
}

TEST(DisplayPatternTool, ACancelledPanMakesNoMarkAndScrollingComesBack)
{
    ToolHarness h;
    h.run(parameters({"p0.png", "p1.png"}));
    h.touches->down({50, 50});
    h.touches->move({70, 80});
    h.touches->move({90, 110});
    EXPECT_EQ(h.test->currentPanType(), 1u);
    // Scrolling is off for as long as the finger draws, so each way out of the pan has to turn it
    // on again, or the tool would be stuck on this page.
    EXPECT_FALSE(h.test->scrollView()->isScrollEnabled());
    EXPECT_TRUE(h.test->drawableView()->shouldDraw());
    h.touches->cancelAll();
    h.time.advance(0.1);
    EXPECT_TRUE(h.test->allResults().empty());
    EXPECT_TRUE(h.test->scrollView()->isScrollEnabled());
    EXPECT_FALSE(h.test->drawableView()->shouldDraw());
    EXPECT_EQ(h.test->currentPanType(), 0u);
    h.crown(h.pageHeight());
    EXPECT_EQ(h.test->page(), 1) << "the crown scrolls again";
}

TEST(DisplayPatternTool, AMarkRecordsThePageItIsDrawnOn)
{
    // The crown has moved on (the queue's page is 1) but the scroll has not come to rest: the mark is on page 0.
    ToolHarness h;
    h.run(parameters({"p0.png", "p1.png", "p2.png"}));
    // At 0.8 of a page the nearest page is already 1, but crownDidStop is not called, so the view
    // that takes marks is still that of page 0.
    h.test->scrollView()->crownScroll(h.pageHeight() * 0.8);
    h.settle();
    EXPECT_EQ(h.test->page(), 1);
    h.tap({100, 100});
    ASSERT_EQ(h.test->allResults().size(), 1u);
    EXPECT_EQ(h.test->allResults()[0].find("image")->stringValue(), fileName(h.test->testImages()[0]));
    EXPECT_TRUE(h.test->imageViews()[0]->viewWithTag(1));
}

TEST(DisplayPatternTool, RemovingAMarkRemovesExactlyItsRecord)
{
    ToolHarness h;
    h.run(parameters({"p0.png"}));
    // The three 20-point squares do not overlap, which matters because a tap on an existing mark
    // would offer its removal instead of adding another.
    h.tap({40, 40});
    h.tap({100, 100});
    h.tap({140, 160});
    ASSERT_EQ(h.test->allResults().size(), 3u);
    auto second = std::dynamic_pointer_cast<DAShapeView>(h.test->imageViews()[0]->viewWithTag(2));
    ASSERT_TRUE(second);
    h.test->removeShape(second);
    // While the question is open the mark is filled with the opaque draw colour, #FF0000, to show
    // which one is meant; cancelling clears the fill and keeps the record.
    EXPECT_EQ(second->backgroundColor(), std::optional<ui::Color>(ui::Color{1, 0, 0, 1}));
    chooseAlertAction(h.test, 1);   // CANCEL
    EXPECT_EQ(second->backgroundColor(), std::optional<ui::Color>(ui::Color::clearColor()));
    EXPECT_EQ(h.test->allResults().size(), 3u);
    h.test->removeShape(second);
    chooseAlertAction(h.test, 0);   // REMOVE
    EXPECT_FALSE(second->superview());
    ASSERT_EQ(h.test->allResults().size(), 2u);
    // Records are matched by tag and not by position. Removing tag 2 leaves 1 and 3, and the
    // remaining marks are not renumbered.
    EXPECT_EQ(h.test->allResults()[0].find("tag")->integerValue(), 1);
    EXPECT_EQ(h.test->allResults()[1].find("tag")->integerValue(), 3);
}

TEST(DisplayPatternTool, DoneEndsWithZeroOrOneAndTheMarksWithoutTags)
{
    struct Case {
        const char* what;
        int marks;
        bool removeAll;
        int64_t status;
        size_t anomalies;
    };
    const Case cases[] = {
        {"nothing marked", 0, false, 0, 0},
        {"two marks", 2, false, 1, 2},
        {"every mark removed", 1, true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ToolHarness h;
        h.run(parameters({"p0.png"}));
        for (int i = 0; i < c.marks; ++i)
            h.tap({60.0 + 40 * i, 100});
        // Taps at x = 60 and 100 give squares from 50 to 70 and from 90 to 110, so the second tap
        // does not land on the first mark.
        if (c.removeAll) {
            h.test->removeShape(std::dynamic_pointer_cast<DAShapeView>(h.test->imageViews()[0]->viewWithTag(1)));
            chooseAlertAction(h.test, 0);
        }
        h.crown(h.pageHeight());
        h.test->confirmPageView()->_actionButtonPressed();
        EXPECT_TRUE(h.test->isFinished());
        EXPECT_EQ(h.status(), c.status);
        ASSERT_EQ(h.anomalies().size(), c.anomalies);
        for (const auto& mark : h.anomalies())
            EXPECT_FALSE(mark.ifDictionary()->contains("tag"));
        const auto screen = ui::Screen::mainScreen()->bounds();
        EXPECT_DOUBLE_EQ(h.test->result()->data().find("displayResX")->doubleValue(), screen.width());
        EXPECT_DOUBLE_EQ(h.test->result()->data().find("displayResY")->doubleValue(), screen.height());
        // The brightness kept when the view appeared is back, without animation.
        EXPECT_EQ(h.responder->brightness.back(), (std::pair<double, bool>{static_cast<float>(0.4), false}));
        EXPECT_FALSE(h.test->heldBacklightAssertion());
    }
}

TEST(DisplayPatternTool, TwoFingerDragsChangeTheBrightnessOnlyWhenAllowed)
{
    struct Case {
        const char* what;
        bool adjustable;
        ui::Point from, to;
        // Sets the speed. 100 points in 2 s is 50 points per second, a plain drag; 160 points in
        // 0.1 s is 1600, above the flick limit of 1350.
        double seconds;
        std::optional<std::pair<double, bool>> last;   // the last brightness request after the drag
        size_t marks;
    };
    // The slow drag begins 20 points in (past the hysteresis) and rises 80 more: 0.5 + 80 / 500.
    const Case cases[] = {
        {"slow drag up by 100", true, {90, 150}, {90, 50}, 2.0, std::pair<double, bool>{0.66, false}, 0},
        {"fast flick down", true, {90, 40}, {90, 200}, 0.1, std::pair<double, bool>{0.0, true}, 0},
        {"fast flick up", true, {90, 200}, {90, 40}, 0.1, std::pair<double, bool>{1.0, true}, 0},
        // Two fingers start nothing; the finger left alone at the end drags a mark.
        {"not allowed: no brightness", false, {90, 150}, {90, 50}, 2.0, std::nullopt, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ToolHarness h;
        h.run(parameters({"p0.png"}, {{"brightnessAdjustable", c.adjustable}}));
        // Appearing raised the display to 1.0, which leaves no room for an upward drag, so the
        // middle value is set directly and the earlier requests are then cleared.
        sys::DisplayState::shared()->setBrightness(0.5);
        h.responder->brightness.clear();
        EXPECT_EQ(h.test->panGesture()->maximumNumberOfTouches(), c.adjustable ? 2u : 1u);
        const ui::Point offset{30, 0};
        h.touches->down(c.from, 0);
        h.touches->down({c.from.x + offset.x, c.from.y}, 1);
        const int steps = 10;
        for (int i = 1; i <= steps; ++i) {
            h.time.advance(c.seconds / steps);
            ui::Point p{c.from.x + (c.to.x - c.from.x) * i / steps, c.from.y + (c.to.y - c.from.y) * i / steps};
            h.touches->move(p, 0);
            h.touches->move({p.x + offset.x, p.y}, 1);
        }
        // The first finger lifts; the second goes on at the same speed for a moment and lifts.
        h.touches->up(0);
        ui::Point p{c.to.x + offset.x, c.to.y};
        // Three more steps by one finger. In the adjustable cases the pan stays a brightness pan
        // and leaves no mark; in the last case these 30 points (3 * 10) are the first
        // single-finger movement, enough to start and finish a mark.
        for (int i = 1; i <= 3; ++i) {
            h.time.advance(c.seconds / steps);
            p = {p.x, p.y + (c.to.y - c.from.y) / steps};
            h.touches->move(p, 1);
        }
        h.touches->up(1);
        h.time.advance(0.1);
        if (c.last) {
            ASSERT_FALSE(h.responder->brightness.empty());
            // A flick must hit 0 or 1 exactly. The slow drag may also count the last finger's
            // extra 30 points, 30 / 500 = 0.06, so with 0.02 of slack the allowance is 0.08 around
            // 0.66.
            const double tolerance = c.last->second ? 1e-9 : 0.02 + 3.0 * std::fabs(c.to.y - c.from.y) / steps / 500;
            EXPECT_NEAR(h.responder->brightness.back().first, c.last->first, tolerance);
            EXPECT_EQ(h.responder->brightness.back().second, c.last->second);
        } else {
            EXPECT_TRUE(h.responder->brightness.empty());
        }
        EXPECT_EQ(h.test->allResults().size(), c.marks);
        EXPECT_TRUE(h.test->scrollView()->isScrollEnabled());
    }
}

TEST(DisplayPatternTool, ColourAdjustmentsAreTurnedOffWhileItRunsAndRestoredAfter)
{
    ToolHarness h;
    // This client is separate from the controller's own, so the checks read the system's state and
    // not values cached in the controller.
    auto client = BrightnessSystemClient::create();
    client->blueLightClient()->setActive(true);
    client->adaptationClient()->setEnabled(true);
    // Both adjustments and this flag are set before run(), since the controller saves the states
    // and turns them off on its way to being shown.
    h.test->setDisableAmbientLightAdaptation(true);
    h.run(parameters({"p0.png"}));
    EXPECT_TRUE(h.test->blueLightStatusActive());
    EXPECT_TRUE(h.test->colorAdaptationStatus());
    BlueLightClient::Status status;
    ASSERT_TRUE(client->blueLightClient()->getBlueLightStatus(&status));
    EXPECT_FALSE(status.active);
    EXPECT_FALSE(client->adaptationClient()->getEnabled());
    h.crown(h.pageHeight());
    h.test->confirmPageView()->_actionButtonPressed();
    ASSERT_TRUE(client->blueLightClient()->getBlueLightStatus(&status));
    EXPECT_TRUE(status.active);
    EXPECT_TRUE(client->adaptationClient()->getEnabled());
}

// The counterpart of the test above: blue light reduction is on, the flag keeps its default of
// false, and the setting must still be active while the tool is showing.
TEST(DisplayPatternTool, WithoutTheFlagTheColourAdjustmentsAreLeftAlone)
{
    ToolHarness h;
    auto client = BrightnessSystemClient::create();
    client->blueLightClient()->setActive(true);
    h.run(parameters({"p0.png"}));
    BlueLightClient::Status status;
    ASSERT_TRUE(client->blueLightClient()->getBlueLightStatus(&status));
    EXPECT_TRUE(status.active);
}
