/*
 * Builds small windows, takes their snapshots and compares single pixels with the colours worked
 * out by hand. The fixture installs a main screen of 100 x 100 points at 2x, so layouts are
 * written in points and checks in pixels, at twice the numbers. The tests cover ordinary drawing,
 * masking and things that must leave no mark. The last one drives the main run loop and checks
 * which pictures Screenshots writes, and under which numbers.
 */
#include <Core/RunLoop.h>
#include <UI/GradientLayer.h>
#include <UI/GraphicsContext.h>
#include <UI/Image.h>
#include <UI/ImageView.h>
#include <UI/Label.h>
#include <UI/Screen.h>
#include <UI/Screenshots.h>
#include <UI/ShapeLayer.h>
#include <UI/Window.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace ui;

namespace {

struct Expect {
    const char* what;
    int x, y;   // pixels
    Pixel colour;
};

// A channel may differ by up to 3, which absorbs rounding in blending: an expected 128 accepts 125
// to 131.
void expectPixel(const Image& image, const Expect& e)
{
    Pixel p = image.pixelAt(e.x, e.y);
    auto near = [](int a, int b) { return std::abs(a - b) <= 3; };
    EXPECT_TRUE(near(p.r, e.colour.r) && near(p.g, e.colour.g) && near(p.b, e.colour.b) && near(p.a, e.colour.a))
        << e.what << " at (" << e.x << ", " << e.y << "): got " << int(p.r) << "," << int(p.g) << "," << int(p.b)
        << "," << int(p.a);
}

// The pictures written here are for looking at; no check reads them back. Without the environment
// variable they go under the system's temporary folder.
std::string outputFolder()
{
    const char* base = std::getenv("ORRIN_TEST_OUTPUT");
    auto folder = std::filesystem::path(base ? base : std::filesystem::temp_directory_path().string()) / "ui";
    std::filesystem::create_directories(folder);
    return folder.string();
}

// A resource folder with one 10 x 10 point image at 2x: a blue square.
std::string makeResources()
{
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    auto folder = std::filesystem::temp_directory_path() / ("ui-render-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    auto ctx = GraphicsContext::createBitmap({10, 10}, 2);
    ctx->setFillColor(Color::blueColor());
    ctx->fillRect({0, 0, 10, 10});
    ctx->makeImage()->writePNG((folder / "dot@2x.png").string());
    return folder.string();
}

class RenderTest : public ::testing::Test {
protected:
    // This has to run before a test creates its window on the main screen. TearDown empties the
    // slot again, so the next use of the main screen builds the default one.
    void SetUp() override { Screen::setMainScreen(std::make_shared<Screen>(Size{100, 100}, 2.0)); }
    void TearDown() override { Screen::setMainScreen(nullptr); }
};

}

TEST_F(RenderTest, SmallTreeDrawsItsPartsAtKnownPixels)
{
    auto folder = makeResources();
    auto window = Window::createOnMainScreen();
    window->setBackgroundColor(Color::blackColor());

    auto square = std::make_shared<View>(Rect{10, 10, 20, 20});
    square->setBackgroundColor(Color::redColor());
    window->addSubview(square);

    auto half = std::make_shared<View>(Rect{40, 30, 10, 10});
    half->setBackgroundColor(Color::whiteColor());
    // Half of white over black is 255 * 0.5 = 127.5, hence the expected grey of 128.
    half->setAlpha(0.5);
    window->addSubview(half);

    auto line = ShapeLayer::create();
    line->setFrame({0, 0, 100, 100});
    Path path;
    // The line is 40 points long, so a stroke end of 0.5 stops it at x = 70, pixel 140: pixel 120
    // is lit and 170 is not. Its width of 4 covers y 8 to 12, pixel rows 16 to 23, which leaves
    // row 26 black.
    path.moveTo({50, 10});
    path.lineTo({90, 10});
    line->setPath(path);
    line->setStrokeColor(Color::greenColor());
    line->setFillColor(Color::clearColor());
    line->setLineWidth(4);
    line->setStrokeEnd(0.5);   // only 50 ... 70 is drawn
    window->layer()->addSublayer(line);

    auto image = Image::named("dot", folder);
    ASSERT_TRUE(image);
    // The file holds 20 x 20 pixels; the "@2x" in its name makes that 10 x 10 points.
    EXPECT_EQ(image->scale(), 2);
    EXPECT_EQ(image->size(), (Size{10, 10}));
    auto picture = std::make_shared<ImageView>(Rect{50, 50, 10, 10});
    picture->setImage(image);
    window->addSubview(picture);

    auto tinted = std::make_shared<ImageView>(Rect{70, 50, 10, 10});
    tinted->setTintColor(Color::yellowColor());
    // The picture itself is blue, so yellow at its pixels shows that a template gives its shape
    // and the tint gives the colour.
    tinted->setImage(image->imageWithRenderingMode(ImageRenderingMode::AlwaysTemplate));
    window->addSubview(tinted);

    auto gradient = GradientLayer::create();
    // The gradient fills pixel rows 80 to 119. The centre of row 81 is 1.5 / 40 = 3.75% of the way
    // down, which gives 255 * 0.0375, about 10, of blue and 245 of red. Row 118 mirrors it at
    // 96.25%.
    gradient->setFrame({10, 40, 20, 20});
    gradient->setColors({Color::redColor(), Color::blueColor()});
    window->layer()->addSublayer(gradient);

    auto label = std::make_shared<Label>(Rect{10, 70, 80, 25});
    label->setText("HI");
    label->setFont(Font::boldSystemFont(20));
    label->setTextColor(Color::whiteColor());
    label->setTextAlignment(TextAlignment::Left);
    window->addSubview(label);

    window->makeKeyAndVisible();
    auto shot = window->snapshot();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->pixelWidth(), 200);
    EXPECT_EQ(shot->pixelHeight(), 200);
    shot->writePNG(outputFolder() + "/render-small-tree.png");

    const Pixel black{0, 0, 0, 255}, red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255},
        yellow{255, 255, 0, 255}, grey{128, 128, 128, 255};
    const Expect cases[] = {
        {"inside the red square", 40, 40, red},
        {"left of the red square", 16, 40, black},
        {"half-transparent white over black", 90, 70, grey},
        {"stroke within strokeEnd", 120, 20, green},
        {"stroke past strokeEnd", 170, 20, black},
        {"just beside the stroke's width", 120, 26, black},
        {"image pixels", 110, 110, blue},
        {"template image in its tint", 150, 110, yellow},
        {"right of the images", 170, 110, black},
        {"gradient's first colour at the top", 40, 81, {245, 0, 10, 255}},
        {"gradient's last colour at the bottom", 40, 118, {10, 0, 245, 255}},
    };
    for (const auto& c : cases)
        expectPixel(*shot, c);

    // The label's text is white somewhere in its first 30 points and nowhere near its right end.
    int lit = 0, litRight = 0;
    // The scanned area is the label's frame in pixels: x 20 to 180 and y 140 to 190. Counting
    // bright pixels, not naming exact ones, keeps the check independent of the font's outlines.
    for (int y = 140; y < 190; ++y)
        for (int x = 20; x < 180; ++x)
            if (shot->pixelAt(x, y).r > 200)
                (x < 80 ? lit : litRight)++;
    EXPECT_GT(lit, 20);
    EXPECT_EQ(litRight, 0);
    std::filesystem::remove_all(folder);
}

TEST_F(RenderTest, MaskRevealsOnlyWhereItsStrokeIs)
{
    auto window = Window::createOnMainScreen();
    window->setBackgroundColor(Color::blackColor());
    auto fill = GradientLayer::create();
    fill->setFrame({0, 0, 100, 100});
    // Both colours are white, so the gradient is a plain white sheet and black inside it can come
    // only from the mask.
    fill->setColors({Color::whiteColor(), Color::whiteColor()});
    auto mask = ShapeLayer::create();
    mask->setFrame({0, 0, 100, 100});
    // The path is a whole turn that starts at the top and runs clockwise, so a stroke end of 0.25
    // keeps exactly the first quarter. With a width of 6 the ring lies between 27 and 33 points
    // from the centre.
    mask->setPath(Path::arc({50, 50}, 30, -kPi / 2, 3 * kPi / 2, true));
    mask->setFillColor(Color::clearColor());
    mask->setStrokeColor(Color::whiteColor());
    mask->setLineWidth(6);
    mask->setStrokeEnd(0.25);   // the top-right quarter, 12 to 3 o'clock
    fill->setMask(mask);
    window->layer()->addSublayer(fill);
    window->makeKeyAndVisible();
    auto shot = window->snapshot();
    shot->writePNG(outputFolder() + "/render-mask.png");
    const Pixel white{255, 255, 255, 255}, black{0, 0, 0, 255};
    // 0.7071 is the sine and cosine of 45 degrees. At 1:30 the point is (71.2, 28.8), which
    // becomes pixel (142, 57), in the middle of the ring's stroke.
    const Expect cases[] = {
        {"ring at 1:30", int(2 * (50 + 30 * 0.7071)), int(2 * (50 - 30 * 0.7071)), white},
        {"ring at 10:30 (not filled)", int(2 * (50 - 30 * 0.7071)), int(2 * (50 - 30 * 0.7071)), black},
        {"ring at 6 o'clock (not filled)", 100, 160, black},
        {"centre", 100, 100, black},
    };
    for (const auto& c : cases)
        expectPixel(*shot, c);
}

TEST_F(RenderTest, HiddenAndZeroStrokeEndDrawNothing)
{
    auto window = Window::createOnMainScreen();
    auto hidden = std::make_shared<View>(Rect{0, 0, 50, 50});
    hidden->setBackgroundColor(Color::redColor());
    hidden->setHidden(true);
    window->addSubview(hidden);
    auto check = ShapeLayer::create();
    Path mark;
    mark.moveTo({60, 10});
    mark.lineTo({90, 40});
    check->setPath(mark);
    check->setStrokeColor(Color::whiteColor());
    check->setLineWidth(5);
    check->setStrokeEnd(0);
    window->layer()->addSublayer(check);
    window->makeKeyAndVisible();
    auto shot = window->snapshot();
    // Pixel (50, 50) lies inside the hidden view, and pixel (150, 50) is the point (75, 25),
    // halfway along the mark. Both must stay black.
    for (auto [x, y] : {std::pair{50, 50}, {150, 50}})
        EXPECT_EQ(shot->pixelAt(x, y), (Pixel{0, 0, 0, 255})) << x << "," << y;
}

TEST_F(RenderTest, ScreenshotsAreTakenWhenTheMainRunLoopGoesIdle)
{
    // mkdtemp replaces the X's in place, so this must be a writable array; afterwards it holds the
    // real folder's name.
    char pattern[] = "/tmp/ui-shots-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Screenshots::resetShared();
    Screenshots::shared().setFolder(pattern);
    auto window = Window::createOnMainScreen();
    auto box = std::make_shared<View>(Rect{10, 10, 20, 20});
    box->setBackgroundColor(Color::redColor());
    window->addSubview(box);
    window->makeKeyAndVisible();   // from here the main run loop tells the pictures when it goes idle
    auto loop = core::RunLoop::main();
    // The loop runs until the delayed stop fires. The 0.05 seconds leave it time to work through
    // the queued blocks and go idle before that.
    auto runUntilIdle = [&] {
        loop->performAfter(0.05, [&] { loop->stop(); });
        loop->run();
    };
    // A screen built in two steps queued one after the other is pictured once, built: not half-built.
    loop->performBlock([&] { box->setHidden(true); });
    // A picture taken between the two blocks would raise the count to 2, so a count of 1 proves
    // that going idle is what triggers it.
    loop->performBlock([&] {
        box->setHidden(false);
        box->setBackgroundColor(Color::greenColor());
    });
    runUntilIdle();
    ASSERT_EQ(Screenshots::shared().count(), 1u);
    auto last = Image::fromFile(Screenshots::shared().lastPath());
    ASSERT_TRUE(last);
    // Pixel (40, 40) is the point (20, 20), the middle of the box.
    EXPECT_EQ(last->pixelAt(40, 40), (Pixel{0, 255, 0, 255}));
    // Nothing that shows changes: no new picture.
    loop->performBlock([&] {
        // Both calls touch the view tree without altering a pixel, so they tell a change of state
        // from a change of looks.
        box->setTag(3);
        window->setNeedsLayout();
    });
    runUntilIdle();
    EXPECT_EQ(Screenshots::shared().count(), 1u);
    // A change that shows: one more, and the screen is at rest on it.
    loop->performBlock([&] { box->setBackgroundColor(Color::blueColor()); });
    runUntilIdle();
    EXPECT_EQ(Screenshots::shared().count(), 2u);
    // The file with the ".at-rest" extension contains the number of the picture the screen has
    // settled on. If no such file is found, the value stays 0 and the check fails.
    int restingOn = 0;
    for (const auto& entry : std::filesystem::directory_iterator(pattern))
        if (entry.path().extension() == ".at-rest")
            std::ifstream(entry.path()) >> restingOn;
    EXPECT_EQ(restingOn, 2);

    // The same program run again into the folder numbers on after the pictures there: nothing is overwritten.
    std::string firstRun = Screenshots::shared().lastPath();
    // The reset drops the count held in memory, so the next number has to come from the files
    // already in the folder: the count starts again at 1 while the name continues at 0003.
    Screenshots::resetShared();
    Screenshots::shared().setFolder(pattern);
    // The observer is set by hand, because no window is shown again after the reset.
    loop->setIdleObserver([] { Screenshots::shared().mainRunLoopDidGoIdle(); });
    loop->performBlock([&] { box->setBackgroundColor(Color::whiteColor()); });
    runUntilIdle();
    ASSERT_EQ(Screenshots::shared().count(), 1u);
    const std::string second = Screenshots::shared().lastPath();
    // The last 9 characters are the dash, four digits and ".png".
    EXPECT_EQ(second.substr(second.size() - 9), "-0003.png") << second;
    EXPECT_EQ(firstRun.substr(firstRun.size() - 9), "-0002.png") << firstRun;
    for (const auto& entry : std::filesystem::directory_iterator(pattern))
        if (entry.path().extension() == ".at-rest")
            std::ifstream(entry.path()) >> restingOn;
    EXPECT_EQ(restingOn, 3);
    // The main run loop is shared by the process, so the observer goes first; left in place, it
    // would call Screenshots again whenever a later test lets the loop go idle.
    loop->setIdleObserver({});
    Screenshots::resetShared();
    std::filesystem::remove_all(pattern);
}
