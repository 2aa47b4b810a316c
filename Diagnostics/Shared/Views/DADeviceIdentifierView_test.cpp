// Diagnostics/Shared/Views/DADeviceIdentifierView_test.cpp
#include <Core/Thread.h>
#include <Core/VirtualClock.h>
#include <Diagnostics/Shared/Views/DADeviceIdentifierView.h>
#include <Diagnostics/Shared/Views/testing/CWScreenFixture.h>
#include <gtest/gtest.h>

namespace {

// Checks the identifier view through its accessors: which text it keeps, which heights its two
// rows take, and when a change arrives. Every test puts the view in a window under a virtual clock
// and lays it out before reading anything. An identifier is applied from the main queue, so the
// tests call time.advance(0) to run the queued work after setting one. Pairing the two constants
// in one struct lets a single comparison cover both rows.
struct Heights {
    double identifier, serial;
    bool operator==(const Heights&) const = default;
};

// Reads the constraints' constants rather than laid-out frames, so a change shows without another
// layout pass.
Heights heights(const DADeviceIdentifierView& view)
{
    return {view.identifierLabelHeightConstraint()->constant(), view.serialNumberLabelHeightConstraint()->constant()};
}

}

TEST(DADeviceIdentifierView, KeepsTwoCharactersAndCollapsesWithoutOne)
{
    CWScreenFixture screen(true);
    core::VirtualTime time;
    auto view = DADeviceIdentifierView::create({0, 0, 162, 45}, std::string("FH7Q2LLPJ9"));
    auto window = screen.windowWith(view);
    window->layoutIfNeeded();
    EXPECT_EQ(view->serialNumberLabel()->text(), "FH7Q2LLPJ9");
    EXPECT_TRUE(view->serialNumberTextLabel()->isHidden());
    EXPECT_EQ(view->serialNumberTextLabel()->text(), "");
    struct Case {
        std::string given, shown;
        Heights heights;
    };
    // The last text is five bytes but three characters. Its first two characters take three bytes,
    // so a cut at two bytes would lose the "t".
    const Case cases[] = {
        {"ABC", "AB", {22, 18}}, {"A", "A", {22, 18}}, {"AB", "AB", {22, 18}},
        {"", "", {0, 0}}, {"\xC3\x89t\xC3\xA9", "\xC3\x89t", {22, 18}},   // characters, not bytes
    };
    for (const auto& c : cases) {
        view->setDeviceIdentifier(c.given);
        // Holds on each pass because the one before ended by clearing the identifier; a non-empty
        // value applied too early would show here.
        EXPECT_EQ(view->deviceIdentifier(), std::string()) << "the change waits for the main queue";
        time.advance(0);
        EXPECT_EQ(view->deviceIdentifier(), c.shown) << c.given;
        EXPECT_EQ(view->identifierLabel()->text(), c.shown);
        EXPECT_EQ(heights(*view), c.heights) << c.given;
        view->setDeviceIdentifier("");   // back to none for the next case
        time.advance(0);
    }
}

TEST(DADeviceIdentifierView, HidingCollapsesAndShowingRestoresOnlyWithAnIdentifier)
{
    CWScreenFixture screen(false);
    core::VirtualTime time;
    // As the main screen holds it: in a container whose width and centre it takes, its height its own.
    auto container = ui::View::create({0, 40, 184, 50});
    auto view = DADeviceIdentifierView::create({}, std::string("SERIAL1"));
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    container->addSubview(view);
    auto window = screen.windowWith(container);
    ui::LayoutConstraint::activateConstraints({
        view->widthAnchor().constraintEqualToAnchor(container->widthAnchor()),
        view->centerXAnchor().constraintEqualToAnchor(container->centerXAnchor()),
        view->centerYAnchor().constraintEqualToAnchor(container->centerYAnchor()),
    });
    window->layoutIfNeeded();
    EXPECT_EQ(heights(*view), (Heights{0, 0})) << "no identifier yet";
    // Showing the view again must not bring back 22 and 18 on its own, since there is still no
    // identifier.
    view->setHidden(true);
    view->setHidden(false);
    EXPECT_EQ(heights(*view), (Heights{0, 0}));
    view->setDeviceIdentifier("7");
    time.advance(0);
    EXPECT_EQ(heights(*view), (Heights{22, 18}));
    // Hiding takes effect at once, so no time.advance is needed here, unlike after
    // setDeviceIdentifier.
    view->setHidden(true);
    EXPECT_EQ(heights(*view), (Heights{0, 0}));
    view->setHidden(false);
    EXPECT_EQ(heights(*view), (Heights{22, 18}));
    window->layoutIfNeeded();
    // The identifier's 22 points yield to its text's own height at equal priority; the rows stay in order.
    const auto identifier = view->identifierLabel()->frame();
    EXPECT_GE(identifier.height(), 22);
    EXPECT_LE(identifier.height(), 24);
    EXPECT_DOUBLE_EQ(view->serialNumberContainer()->frame().height(), 18);
    EXPECT_DOUBLE_EQ(view->serialNumberContainer()->frame().y(), identifier.maxY() + 2) << "2 points below";
    // 92 is half the container's width of 184; the half point of tolerance leaves room for pixel
    // rounding.
    EXPECT_NEAR(view->serialNumberContainer()->frame().midX(), 92, 0.5) << "the serial number row is centred";
}

TEST(DADeviceIdentifierView, IdentifierFromAnotherThreadArrivesOnTheMainQueue)
{
    CWScreenFixture screen(true);
    core::VirtualTime time;
    auto view = DADeviceIdentifierView::create({0, 0, 162, 45}, std::string("S"));
    auto window = screen.windowWith(view);
    window->layoutIfNeeded();
    {
        // The inner block ends the thread object's life before the clock runs the queued change.
        core::Thread sender("identifier", [&] { view->setDeviceIdentifier("XYZ"); });
    }
    time.advance(0);
    EXPECT_EQ(view->deviceIdentifier(), "XY");
    screen.save(window->snapshot(), "identifier-view");
    auto shot = window->snapshot();
    // Counts pixels inside the label's own frame, which shows that the text is drawn and not
    // merely stored.
    EXPECT_GT(CWScreenFixture::litPixels(*shot, view->identifierLabel()->frame()), 20);
}
