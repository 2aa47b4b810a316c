/*
 * Checks which label texts count as seen, first through collectTexts on one window and then
 * through visibleTexts over the windows of the shared application. A single test carries one
 * window through its states, so each step rests on the frames, colours and visibility left by the
 * one before.
 */
#include <UI/ScreenState.h>

#include <UI/Application.h>
#include <UI/Label.h>
#include <UI/Window.h>
#include <gtest/gtest.h>

using namespace ui;

namespace {
std::shared_ptr<Label> label(const char* text, const Rect& frame)
{
    auto l = std::make_shared<Label>(frame);
    l->setText(text);
    return l;
}
}

TEST(ScreenState, OnlyShownLabelsOnTheScreenOfVisibleWindowsCount)
{
    auto window = Window::create({0, 0, 184, 224});
    auto sheet = std::make_shared<View>(Rect{0, 0, 184, 224});
    window->addSubview(sheet);
    sheet->addSubview(label("Title", {10, 10, 100, 20}));
    sheet->addSubview(label("Edge", {10, 214, 100, 20}));   // half on the screen
    auto hidden = label("Hidden", {10, 40, 100, 20});
    hidden->setHidden(true);
    sheet->addSubview(hidden);
    auto faded = label("Faded", {10, 70, 100, 20});
    faded->setAlpha(0);
    sheet->addSubview(faded);
    window->makeKeyAndVisible();

    std::vector<std::string> texts;
    ScreenState::collectTexts(*window, texts);
    EXPECT_EQ(texts, (std::vector<std::string>{"Title", "Edge"}));

    // Only the sheet moves; Title keeps its frame at y 10 but converts to y 234 in the window,
    // past the bottom edge at 224.
    sheet->setFrame({0, 224, 184, 224});   // slid down off the screen, still in the window
    texts.clear();
    ScreenState::collectTexts(*window, texts);
    EXPECT_TRUE(texts.empty());

    sheet->setFrame({0, 0, 184, 224});
    auto before = ScreenState::visibleTexts();
    EXPECT_NE(std::find(before.begin(), before.end(), "Title"), before.end());
    auto cover = Window::create({0, 0, 184, 224});
    // coversScreen also asks that the frame contain the main screen, so this step needs a main
    // screen no larger than 184 by 224.
    cover->setBackgroundColor(Color::blackColor());
    cover->addSubview(label("Progress", {10, 100, 100, 20}));
    cover->makeKeyAndVisible();
    EXPECT_EQ(ScreenState::visibleTexts(), std::vector<std::string>{"Progress"}) << "an opaque window over the screen hides those below";
    cover->setBackgroundColor(Color::blackColor().withAlpha(0.5));
    auto through = ScreenState::visibleTexts();
    EXPECT_NE(std::find(through.begin(), through.end(), "Title"), through.end()) << "one seen through does not";
    cover->setHidden(true);
    window->setHidden(true);
    auto after = ScreenState::visibleTexts();
    EXPECT_EQ(std::find(after.begin(), after.end(), "Title"), after.end()) << "a hidden window shows nothing";
}
