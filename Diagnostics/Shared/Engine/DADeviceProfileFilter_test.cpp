/*
 * Checks how a device turns the host's list of component entries into the components it profiles.
 * The fixture's component manager goes into an otherwise empty context, each case's list is passed
 * through the device's session query, and the types in the answer are compared with the expected
 * pairs.
 */
#include <Diagnostics/Shared/Components/testing/DAComponentManagerFixture.h>
#include <Diagnostics/Shared/Components/testing/DAProfileTypes.h>
#include <Diagnostics/Shared/Engine/DADevice.h>
#include <Diagnostics/Shared/Engine/DADeviceContext.h>
#include <gtest/gtest.h>

using namespace daprofiletypes;

TEST_F(ComponentManagerTest, TheHostsListBecomesAFilterThroughTheDevice)
{
    auto context = DADeviceContext::empty();
    context.components = manager;
    auto device = DADevice::create(context);
    struct Case {
        core::Array components;
        std::vector<Pair> kept;
    };
    // An empty list means no filter and keeps every component, while a bare string beside a valid
    // entry adds nothing.
    const Case cases[] = {
        // A later entry for a type replaces the earlier one: the side button is not asked for any more.
        {core::Array{core::Dictionary{{"type", "Button"}, {"identifier", "Side"}}, core::Dictionary{{"type", "Button"}}}, {}},
        {core::Array{core::Dictionary{{"type", "Button"}}, core::Dictionary{{"type", "Button"}, {"identifier", "Side"}}},
         {{"Button", "Side"}}},
        {core::Array{}, kAllComponents},
        {core::Array{core::Dictionary{{"type", "Battery"}}, core::Value("Battery")}, {{"Battery", std::nullopt}}},
    };
    for (const auto& c : cases) {
        // Starts unset for each case, so a callback that never ran differs from an empty answer,
        // which the first case expects.
        std::optional<core::Array> answer;
        device->sessionQueryPropertiesFilteredByComponents(nullptr, c.components, [&](core::Array p) { answer = p; });
        ASSERT_TRUE(answer);
        EXPECT_EQ(typesOf(*answer), c.kept) << c.components.description();
    }
}
