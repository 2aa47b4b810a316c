/*
 * Checks Displays and DisplayFramebuffer together by loading small JSON profiles. The first test
 * installs the loaded object as the shared one, since open and openMain look there, and clears it
 * at the end. The second loads bad sections and compares the error text without touching the
 * shared object.
 */
#include <Core/DeviceProfile.h>
#include <Hardware/DisplayFramebuffer.h>
#include <Hardware/Displays.h>
#include <gtest/gtest.h>

using namespace hw;

namespace {
std::shared_ptr<Displays> load(const std::string& json, core::ErrorPtr* error)
{
    core::ErrorPtr parseError;
    auto profile = core::DeviceProfile::fromJson(json, "devices.json", &parseError);
    EXPECT_NE(profile, nullptr);
    return Displays::fromProfile(*profile, error);
}
}

TEST(Displays, MainFramebufferAndItsCanvasSizes)
{
    core::ErrorPtr error;
    // The profile gives "main" before "framebuffers", so this load also shows that key order does
    // not matter. The second framebuffer leaves out its canvas sizes, which is allowed.
    Displays::setShared(load(R"({"display": {"main": "disp0", "screen": {"width": 184, "height": 224, "scale": 2},
        "framebuffers": [{"name": "disp0", "canvasSizes": [[368, 448], [312, 390]]}, {"name": "ext1"}]}})", &error));
    ASSERT_EQ(error, nullptr) << error->localizedDescription();
    auto main = DisplayFramebuffer::openMain();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->name(), "disp0");
    ASSERT_EQ(main->canvasSizes().size(), 2u);
    EXPECT_EQ(main->canvasSizes().back().width, 312.0f);
    EXPECT_EQ(main->canvasSizes().back().height, 390.0f);
    EXPECT_TRUE(DisplayFramebuffer::open("ext1")->canvasSizes().empty());
    EXPECT_EQ(DisplayFramebuffer::open("disp9"), nullptr);
    EXPECT_EQ(Displays::shared()->screen()->scale, 2);

    // An empty Displays has no main name, unlike a null one, which makes the next use load again.
    Displays::setShared(Displays::create());
    EXPECT_EQ(DisplayFramebuffer::openMain(), nullptr) << "no display at all";
    Displays::setShared(nullptr);
}

TEST(Displays, MalformedSectionsGiveThePlace)
{
    struct Case {
        const char* json;
        const char* message;
    };
    // Each expected text is part of the message and gives the path to the bad value: in [[0, 4]]
    // the zero is element 0 of size 0, hence canvasSizes[0][0].
    const Case cases[] = {
        {R"({"display": {"main": "disp0"}})", "display.main: no framebuffer named \"disp0\""},
        {R"({"display": {"framebuffers": [{"name": "a", "canvasSizes": [[1]]}]}})",
         "display.framebuffers[0].canvasSizes[0]: expected [width, height]"},
        {R"({"display": {"framebuffers": [{"name": "a", "canvasSizes": [[0, 4]]}]}})",
         "display.framebuffers[0].canvasSizes[0][0]: expected a positive size"},
        {R"({"display": {"screen": {"width": 10}}})", "display.screen: missing \"height\""},
    };
    for (const auto& c : cases) {
        core::ErrorPtr error;
        auto displays = load(c.json, &error);
        ASSERT_NE(error, nullptr) << c.json;
        EXPECT_NE(error->localizedDescription().find(c.message), std::string::npos)
            << c.json << "\n gave " << error->localizedDescription();
        EXPECT_FALSE(displays->mainDisplayName().has_value());
    }
}
