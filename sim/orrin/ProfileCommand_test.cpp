/*
 * Checks the catalogue of component types and the filter that is built from command-line arguments
 * against it. The first test pins the catalogue's size, some of its entries and the help text that
 * shows them. The second passes that same catalogue to buildFilter and compares the returned
 * dictionary and the error text, so a change to the component set or to the wording of the
 * messages shows up here.
 */
#include <gtest/gtest.h>
#include <sim/orrin/ProfileCommand.h>

using orrin::ProfileCommand;

TEST(ProfileCommand, TheCatalogueIsTheComponentManagers)
{
    auto catalogue = ProfileCommand::components();
    EXPECT_EQ(catalogue.size(), 19u);
    // An absent element stands for a component without an identifier, so System holds one absent
    // entry rather than an empty vector.
    EXPECT_EQ(catalogue.at("System"), (std::vector<std::optional<std::string>>{std::nullopt}));
    EXPECT_EQ(catalogue.at("Button"), (std::vector<std::optional<std::string>>{"Rotack", "Side"}));
    EXPECT_EQ(catalogue.at("Audio"), (std::vector<std::optional<std::string>>{"Codec", std::nullopt, "HapticEngine"}));
    // The help says what a type alone keeps and lists the types with their identifiers.
    const std::string help = ProfileCommand().description();
    EXPECT_NE(help.find("--filter TYPE alone keeps the type's component that has no identifier"), std::string::npos);
    EXPECT_NE(help.find("Button (Rotack, Side)"), std::string::npos) << help;
    EXPECT_NE(help.find("Audio (Codec, (none), HapticEngine)"), std::string::npos) << help;
}

TEST(ProfileCommand, FiltersBecomeTheHostsFormAndUnknownNamesAreRefused)
{
    const auto catalogue = ProfileCommand::components();
    struct Case {
        std::vector<std::string> filters;
        std::optional<core::Dictionary> filter;
        std::string error;   // a part of the message
    };
    // No filters give an empty dictionary, which differs from the absent one of a refusal. When a
    // type is repeated the last one wins: Button=Side followed by Button=Rotack leaves only
    // Rotack.
    const Case cases[] = {
        {{}, core::Dictionary{}, ""},
        {{"System"}, core::Dictionary{{"System", core::Value::null()}}, ""},
        {{"Button=Side", "Audio"}, core::Dictionary{{"Button", "Side"}, {"Audio", core::Value::null()}}, ""},
        {{"Button=Side", "Button=Rotack"}, core::Dictionary{{"Button", "Rotack"}}, ""},
        {{"Buton"}, std::nullopt, "unknown component type Buton"},
        {{"Camera"}, std::nullopt, "unknown component type Camera"},
        {{"Button=Home"}, std::nullopt, "no Button component has the identifier Home (identifiers: Rotack, Side)"},
        {{"System=Main"}, std::nullopt, "its component has none"},
        {{"=Side"}, std::nullopt, "bad --filter"},
        {{"Button="}, std::nullopt, "bad --filter"},
    };
    for (const auto& c : cases) {
        std::string error;
        auto filter = ProfileCommand::buildFilter(c.filters, catalogue, &error);
        EXPECT_EQ(filter, c.filter) << testing::PrintToString(c.filters);
        // Only the rows that expect a refusal look at the message, and they match a part of it.
        if (!c.error.empty()) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}
