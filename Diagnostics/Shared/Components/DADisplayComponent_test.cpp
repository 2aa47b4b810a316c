/*
 * Checks the display component against a simulated watch. Each table case builds its own
 * DAProbeFixture, adds the registry entries, answers or framebuffers it needs, and then asks a new
 * component. The profile test instead keeps one fixture and one component and changes the serial
 * answer between calls, which works because the component reads its sources again each time.
 */
#include <Diagnostics/Shared/Components/DADisplayComponent.h>
#include <Diagnostics/Shared/Components/testing/DAProbeFixture.h>
#include <gtest/gtest.h>

TEST(DADisplayComponent, PresentWithThePipeOrAPanelName)
{
    struct Case {
        std::vector<const char*> names;
        bool pipe;
        int64_t code;
    };
    // Names must match as a whole: "lcd0" and "edp-backlight" leave the display absent. Finding
    // several sources at once still gives a plain 0.
    const Case cases[] = {
        {{}, true, 0}, {{"lcd"}, false, 0}, {{"edp"}, false, 0}, {{"lcd", "edp"}, true, 0},
        {{}, false, 900}, {{"lcd0", "edp-backlight"}, false, 900},
    };
    for (const auto& c : cases) {
        DAProbeFixture watch;
        for (const char* name : c.names)
            watch.addNamed(name);
        // The pipe is looked up by its name "DPDevice", the second argument, and not by its class.
        if (c.pipe)
            watch.add(hw::RegistryEntry::create("TamberDisplayPipe", "DPDevice"));
        // The capture has to exist before checkPresence() runs, or the error line would be missed.
        core::LogCapture log;
        DADisplayComponent display;
        EXPECT_EQ(display.checkPresence(), core::Value(c.code)) << c.names.size() << " names, pipe " << c.pipe;
        EXPECT_EQ(log.contains("LCD NOT found."), c.code != 0);
    }
}

TEST(DADisplayComponent, ZoomedWhenTheLastCanvasIsTheZoomedGeometry)
{
    struct Case {
        const char* name;
        std::optional<core::Value> geometry;
        std::vector<hw::CanvasSize> canvases;
        bool zoomed;
    };
    // The zoomed geometry describes a canvas of 312 by 390 (156 * 2 and 195 * 2), the default one
    // a canvas of 352 by 430 (176 * 2 and 215 * 2).
    const core::Value geometry = core::Dictionary{{"default", core::Array{176, 2, 215, 2}},
                                                  {"zoomed", core::Array{156, 2, 195, 2}}};
    // The false cases each break one condition: the size of the last canvas, its place in the
    // list, or the shape of the geometry answer. A height of 394 instead of 390 shows that a
    // matching width is not enough.
    const Case cases[] = {
        {"last canvas zoomed", geometry, {{352, 430}, {312, 390}}, true},
        {"only canvas zoomed", geometry, {{312, 390}}, true},
        {"height differs", geometry, {{312, 394}}, false},
        {"zoomed canvas not last", geometry, {{312, 390}, {352, 430}}, false},
        {"no canvas", geometry, {}, false},
        {"no geometry", std::nullopt, {{312, 390}}, false},
        {"geometry not a dictionary", core::Value("156x195"), {{312, 390}}, false},
        {"three zoomed numbers", core::Dictionary{{"default", core::Array{176, 2, 215, 2}}, {"zoomed", core::Array{156, 2, 195}}}, {{312, 390}}, false},
        {"default not four numbers", core::Dictionary{{"default", core::Array{176, 2}}, {"zoomed", core::Array{156, 2, 195, 2}}}, {{312, 390}}, false},
        {"a text among the numbers", core::Dictionary{{"default", core::Array{176, 2, 215, 2}}, {"zoomed", core::Array{156, "2", 195, 2}}}, {{312, 390}}, false},
        {"real numbers", core::Dictionary{{"default", core::Array{176, 2, 215, 2}}, {"zoomed", core::Array{156.0, 2.0, 195.0, 2.0}}}, {{312, 390}}, true},
    };
    for (const auto& c : cases) {
        DAProbeFixture watch;
        if (c.geometry)
            watch.answers->setAnswer(hw::kQDDisplayGeometryQuestion, *c.geometry);
        // Added even when there is no geometry, so that the missing answer alone decides that
        // case.
        watch.displays->addFramebuffer({"disp0", c.canvases});
        watch.displays->setMainDisplayName(std::string("disp0"));
        EXPECT_EQ(DADisplayComponent().zoomed(), c.zoomed) << c.name;
    }
    // The table covers a framebuffer without canvases; here no framebuffer is added at all.
    DAProbeFixture noFramebuffer;
    noFramebuffer.answers->setAnswer(hw::kQDDisplayGeometryQuestion, geometry);
    EXPECT_FALSE(DADisplayComponent().zoomed());
}

TEST(DADisplayComponent, ProfileHoldsZoomAndThePanelSerial)
{
    DAProbeFixture watch;
    DADisplayComponent display;
    // With no answers and no framebuffer set up, the component's own keys are still there, as
    // false and null.
    EXPECT_EQ(display.profile()->build(),
              (core::Dictionary{{"isZoomed", false}, {"serialNumber", nullptr}, {"type", "Display"}}));

    watch.answers->setAnswer(hw::kQDDisplaySerialNumberQuestion, core::Data::fromString("DPNFH7XK"));
    auto entry = display.profile()->build();
    // The component's own keys come before the base's "type", and the serial number appears once
    // although the base profile supplies it as well.
    EXPECT_EQ(entry.keys(), (std::vector<std::string>{"isZoomed", "serialNumber", "type"}));
    EXPECT_EQ(entry.get("serialNumber"), core::Value("DPNFH7XK"));

    // Bytes that are not ASCII give no serial number; a text answer is not the data the panel gives.
    watch.answers->setAnswer(hw::kQDDisplaySerialNumberQuestion, core::Data::fromString("DPN\xc3\xa9"));
    EXPECT_EQ(display.profile()->get("serialNumber"), core::Value::null());
    watch.answers->setAnswer(hw::kQDDisplaySerialNumberQuestion, "DPNFH7XK");
    EXPECT_EQ(display.profile()->get("serialNumber"), core::Value::null());
}
