/*
 * Checks the button component in three steps: the byte parser alone, then presence for each
 * identifier against a fake registry node, then how long the parsed list is kept. The last part
 * changes or removes the node between calls on one component, so the order of the steps matters
 * there.
 */
#include <Diagnostics/Shared/Components/DAButtonComponent.h>
#include <Diagnostics/Shared/Engine/DAVocabulary.h>
#include <Diagnostics/Shared/Components/testing/DAProbeFixture.h>
#include <gtest/gtest.h>

using hw::RegistryEntry;
using hw::RegistryValue;

namespace {

// Without names the node is still added, just without its "button-names" property, which is a
// different case from having no node.
std::shared_ptr<RegistryEntry> addButtons(DAProbeFixture& watch, std::optional<std::vector<uint8_t>> names)
{
    RegistryValue::Entries properties;
    if (names)
        properties.emplace_back("button-names", RegistryValue::data(core::Data(*names)));
    return watch.addNamed("buttons", "DTEntry", std::move(properties));
}

std::vector<uint8_t> bytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

// The bytes of a literal, inner zeros included, without the literal's own terminator.
template <size_t N>
std::string bytesOf(const char (&literal)[N])
{
    // The length is passed explicitly because building from the pointer alone would stop at the
    // first inner zero.
    return std::string(literal, N - 1);
}

}

TEST(DAButtonComponent, ParsesZeroEndedNames)
{
    struct Case {
        std::string bytes;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {bytesOf("menu\0help\0"), {"menu", "help"}},
        {bytesOf("menu\0help"), {"menu"}},                      // bytes after the last zero are ignored
        {bytesOf("help"), {}},
        {bytesOf(""), {}},
        {bytesOf("\0"), {""}},
        {bytesOf("menu\0\xff\xfe\0help\0"), {"menu", "help"}},   // a name that is not UTF-8 is skipped
        {bytesOf("vol\xc3\xa9\0"), {"vol\xc3\xa9"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DAButtonComponent::parseStringToArray(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()),
                  c.names);
    // A null pointer gives an empty list even though the length claims four bytes.
    EXPECT_TRUE(DAButtonComponent::parseStringToArray(nullptr, 4).empty());
}

TEST(DAButtonComponent, PresentWhenItsNameIsListed)
{
    struct Case {
        std::optional<std::string> identifier;
        std::string names;
        bool present;
    };
    // Side needs "help", so it is absent when "help" lacks its final zero, while Rotack still
    // finds "menu" in the same bytes. Names must match in full: "ringer" does not satisfy
    // "ringerab".
    const Case cases[] = {
        {DAIdentifierRotack, bytesOf("menu\0help\0"), true},
        {DAIdentifierSide, bytesOf("menu\0help\0"), true},
        {DAIdentifierSide, bytesOf("menu\0help"), false},
        {DAIdentifierRotack, bytesOf("menu\0help"), true},
        {DAIdentifierHome, bytesOf("menu\0"), true},
        {DAIdentifierVolumeDecrement, bytesOf("voldown\0"), true},
        {DAIdentifierVolumeIncrement, bytesOf("volup\0"), true},
        {DAIdentifierSleep, bytesOf("hold\0"), true},
        {DAIdentifierRinger, bytesOf("ringerab\0"), true},
        {DAIdentifierRinger, bytesOf("ringer\0"), false},
        {DAIdentifierCodec, bytesOf("menu\0help\0"), false},   // no button name for it
        {std::nullopt, bytesOf("menu\0help\0"), false},
    };
    for (const auto& c : cases) {
        DAProbeFixture watch;
        addButtons(watch, bytes(c.names));
        DAButtonComponent button(c.identifier);
        EXPECT_EQ(button.isPresent(), c.present) << c.identifier.value_or("none");
        // The profile carries its type whether or not the button is present.
        EXPECT_EQ(button.profile()->get("type"), core::Value("Button"));
    }
}

TEST(DAButtonComponent, TheListIsKeptOnceReadAndReadAgainAfterAFailure)
{
    DAProbeFixture watch;
    DAButtonComponent side{std::string(DAIdentifierSide)};
    {
        // Each failure gets its own log capture, so a message from one step cannot satisfy the
        // check of the next.
        core::LogCapture log;
        EXPECT_FALSE(side.isPresent());
        EXPECT_FALSE(side.buttonsDetected());
        EXPECT_TRUE(log.contains("Error: RegService:buttons is not found in DeviceRegistry"));
    }

    auto entry = addButtons(watch, bytes(bytesOf("menu\0help\0")));
    entry->setPropertiesReadable(false);
    {
        core::LogCapture log;
        EXPECT_FALSE(side.isPresent());
        EXPECT_TRUE(log.contains("Error: RegistryEntryCopyProperties failed"));
    }

    entry->setPropertiesReadable(true);
    // The same component succeeds now, which shows that neither earlier failure was kept.
    EXPECT_TRUE(side.isPresent());
    EXPECT_EQ(side.buttonsDetected(), (std::vector<std::string>{"menu", "help"}));

    // Kept: a change of the registry is not seen any more.
    watch.registry->detach(entry);
    EXPECT_TRUE(side.isPresent());
    // Clearing the kept list forces a new read, and with the node detached that read fails.
    side.setButtonsDetected(std::nullopt);
    EXPECT_FALSE(side.isPresent());
}

// An entry that reads well but has no names is a result, not a failure, so names added later are
// not noticed by this component.
TEST(DAButtonComponent, AnEntryWithoutNamesGivesAnEmptyListThatIsKept)
{
    DAProbeFixture watch;
    auto entry = addButtons(watch, std::nullopt);
    DAButtonComponent rotack{std::string(DAIdentifierRotack)};
    EXPECT_FALSE(rotack.isPresent());
    EXPECT_EQ(rotack.buttonsDetected(), std::vector<std::string>{});
    entry->setProperty("button-names", RegistryValue::data(core::Data(bytes(bytesOf("menu\0")))));
    EXPECT_FALSE(rotack.isPresent());
}
