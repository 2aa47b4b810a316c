/*
 * Fixes the base component's behaviour through two small subclasses and a bare instance: how a
 * presence code becomes a yes or no, which keys a profile gets, and that a stored type and
 * identifier are read back. CodeComponent takes its code and an optional identifier from the test,
 * while SerialComponent has a fixed serial number and no identifier, so the profile tests can tell
 * the optional keys apart.
 */
#include <Diagnostics/Shared/Components/DAComponent.h>
#include <Diagnostics/Shared/Engine/DAVocabulary.h>
#include <gtest/gtest.h>

namespace {

class CodeComponent : public DAComponent {
public:
    explicit CodeComponent(core::Value code, std::optional<std::string> id = std::nullopt)
        : DAComponent(std::move(id)), m_code(std::move(code))
    {
    }
    std::optional<std::string> type() const override { return DATypeAudio; }
    core::Value checkPresence() override { return m_code; }

private:
    core::Value m_code;
};

class SerialComponent : public DAComponent {
public:
    std::optional<std::string> type() const override { return DATypeBattery; }
    std::optional<std::string> serialNumber() const override { return "F5D12345"; }
};

}

TEST(DAComponent, PresenceIsCodeZero)
{
    struct Case {
        core::Value code;
        bool present;
    };
    // Integer 0 and real 0.0 both count as present, but the text "0" does not: the kind of the
    // value matters as well as its amount.
    const Case cases[] = {{0, true}, {0.0, true}, {900, false}, {-901, false}, {2001, false}, {"0", false}};
    for (const auto& c : cases)
        EXPECT_EQ(CodeComponent(c.code).isPresent(), c.present) << c.code.description();

    // A component that overrides nothing answers -901, which is not zero and so means absent.
    DAComponent base;
    EXPECT_EQ(base.checkPresence(), core::Value(-901));
    EXPECT_FALSE(base.isPresent());
}

TEST(DAComponent, ProfileHoldsTypeThenIdentifierAndSerialWhenPresent)
{
    auto withoutId = CodeComponent(0).profile();
    ASSERT_TRUE(withoutId);
    EXPECT_EQ(withoutId->build(), (core::Dictionary{{"type", "Audio"}}));

    auto withId = CodeComponent(0, DAIdentifierCodec).profile();
    // The keys are compared as a list, so their order is fixed here too.
    EXPECT_EQ(withId->build().keys(), (std::vector<std::string>{"type", "identifier"}));
    EXPECT_EQ(withId->get("identifier"), core::Value("Codec"));

    auto serial = SerialComponent().profile();
    EXPECT_EQ(serial->build(), (core::Dictionary{{"type", "Battery"}, {"serialNumber", "F5D12345"}}));
}

TEST(DAComponent, StoredTypeAndIdentifierAreReadBack)
{
    DAComponent c;
    EXPECT_FALSE(c.identifier());
    // Having no identifier counts as valid.
    EXPECT_TRUE(c.isValidIdentifier(std::nullopt));
    c.setType(std::string(DATypeGyro));
    c.setIdentifier(std::string(DAIdentifierInternal));
    EXPECT_EQ(c.profile()->build(), (core::Dictionary{{"type", "Gyro"}, {"identifier", "Internal"}}));
}
