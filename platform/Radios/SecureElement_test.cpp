/*
 * Tests the secure element and telephony substitutes from JSON profiles. The serial number is read
 * the way a program would, by opening the library, finding the class symbol and calling through
 * it, so the profile, the substitute and the catalogue are covered together. Those cases change
 * process-wide state and must put it back, while the telephony cases work on objects of their own.
 */
#include <Core/DeviceProfile.h>
#include <Radios/RuntimeLibrary.h>
#include <Radios/SecureElement.h>
#include <Radios/Telephony.h>
#include <gtest/gtest.h>

using namespace radios;

namespace {

// The file name given here is only a label that shows up at the front of error messages. EXPECT is
// used because ASSERT macros need a function returning void.
std::shared_ptr<const core::DeviceProfile> profileOf(const std::string& json)
{
    core::ErrorPtr error;
    auto profile = core::DeviceProfile::fromJson(json, "devices.json", &error);
    EXPECT_NE(profile, nullptr);
    return profile;
}

// What the payment check does: open Proxil, look the class up, ask for the embedded element's serial.
std::optional<std::string> secureElementSerial()
{
    auto library = RuntimeLibrary::open(kProxilLibraryPath);
    if (!library)
        return std::nullopt;
    const PXSecureElementClass* cls = library->symbol<PXSecureElementClass>(kPXSecureElementClassName);
    if (!cls)
        return std::nullopt;
    auto element = cls->embeddedSecureElement();
    return element ? element->serialNumber() : std::nullopt;
}

}

TEST(SecureElement, SerialThroughTheRuntimeBoundLibrary)
{
    struct Case {
        const char* json;
        std::optional<std::string> serial;
    };
    // The last two cases do have an element with a serial; the result is empty because the
    // library, or the class in it, cannot be found.
    const Case cases[] = {
        {R"({"nearField": {"secureElement": {"serialNumber": "04A1B2C3"}}})", "04A1B2C3"},
        {R"({"nearField": {"secureElement": {}}})", std::nullopt},
        {R"({"nearField": {}})", std::nullopt},   // no element
        {R"({"nearField": {"library": false, "secureElement": {"serialNumber": "04A1"}}})", std::nullopt},
        {R"({"nearField": {"secureElementClass": false, "secureElement": {"serialNumber": "04A1"}}})", std::nullopt},
    };
    for (const auto& c : cases) {
        core::ErrorPtr error;
        NearField::setShared(NearField::fromProfile(*profileOf(c.json), &error));
        ASSERT_EQ(error, nullptr) << c.json;
        // Replacing the shared object does not touch the catalogue. Without this call the symbols
        // of the previous case would still be installed, and the "library": false case would find
        // its library.
        RuntimeLibraryCatalogue::shared().reinstallBuiltIns();
        EXPECT_EQ(secureElementSerial(), c.serial) << c.json;
    }
    // Clears the replacement and then rebuilds the catalogue, in that order, so that later tests
    // do not see the last case's missing class.
    NearField::setShared(nullptr);
    RuntimeLibraryCatalogue::shared().reinstallBuiltIns();
}

TEST(SecureElement, MalformedSectionsGiveThePlace)
{
    core::ErrorPtr error;
    auto nearField = NearField::fromProfile(*profileOf(R"({"nearField": {"secureElement": {"serial": 4}}})"), &error);
    ASSERT_NE(error, nullptr);
    // The message names the file label, then the dotted path to the offending key. The key is
    // rejected as unknown before its value 4 matters.
    EXPECT_EQ(error->localizedDescription(), "devices.json: nearField.secureElement.serial: unknown key");
    EXPECT_FALSE(nearField->secureElementPresent());
}

TEST(Telephony, CarrierNameOrNone)
{
    struct Case {
        const char* json;
        std::optional<std::string> name;
    };
    // An explicit null and a missing section both mean no carrier name, and neither is an error.
    const Case cases[] = {
        {R"({"telephony": {"carrierName": "Orbitel"}})", "Orbitel"},
        {R"({"telephony": {"carrierName": null}})", std::nullopt},
        {R"({})", std::nullopt},
    };
    for (const auto& c : cases) {
        core::ErrorPtr error;
        auto telephony = Telephony::fromProfile(*profileOf(c.json), &error);
        EXPECT_EQ(error, nullptr);
        EXPECT_EQ(telephony->subscriberCarrierName(), c.name) << c.json;
    }
    core::ErrorPtr error;
    // A number is not converted to text: 5 is reported as an integer where a string was expected.
    Telephony::fromProfile(*profileOf(R"({"telephony": {"carrierName": 5}})"), &error);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->localizedDescription(), "devices.json: telephony.carrierName: expected a string, found integer");
}
