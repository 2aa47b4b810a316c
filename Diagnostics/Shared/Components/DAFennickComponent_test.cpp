/*
 * Follows the path from control service through library, element class and element to the serial
 * number, and breaks one link per case. The serial number must then be missing, while presence
 * follows the control service alone. A second test counts how often repeated reads open the
 * library.
 */
#include <Diagnostics/Shared/Components/DAFennickComponent.h>
#include <Diagnostics/Shared/Components/testing/DAProbeFixture.h>
#include <gtest/gtest.h>

TEST(DAFennickComponent, PresentWithItsControlServiceAndSerialFromTheSecureElement)
{
    struct Case {
        const char* name;
        bool control;
        bool library;
        bool elementClass;
        bool element;
        std::optional<std::string> serial;
        std::optional<std::string> expected;
    };
    // Except in the second case a serial number is configured throughout, so when none comes back
    // the broken link is the cause.
    const Case cases[] = {
        {"all there", true, true, true, true, "04A1B2C3", "04A1B2C3"},
        {"element without serial", true, true, true, true, std::nullopt, std::nullopt},
        {"no element", true, true, true, false, "04A1B2C3", std::nullopt},
        {"no element class", true, true, false, true, "04A1B2C3", std::nullopt},
        {"no library", true, false, true, true, "04A1B2C3", std::nullopt},
        {"no control service", false, true, true, true, "04A1B2C3", std::nullopt},
    };
    for (const auto& c : cases) {
        DAProbeFixture watch;
        if (c.control)
            watch.addNamed("brenmoor", "TamberBrenmoorControl");
        auto nearField = radios::NearField::create();
        nearField->setLibraryInstalled(c.library);
        nearField->setHasSecureElementClass(c.elementClass);
        nearField->setSecureElementPresent(c.element);
        nearField->setSerialNumber(c.serial);
        watch.setNearField(nearField);

        DAFennickComponent fennick;
        EXPECT_EQ(fennick.isPresent(), c.control) << c.name;
        EXPECT_EQ(fennick.serialNumber(), c.expected) << c.name;
        if (c.control) {
            core::MutableDictionary expected;
            expected.set("type", "Fennick");
            // A missing serial number leaves its key out of the profile altogether, unlike the
            // display's profile, which holds null.
            if (c.expected)
                expected.set("serialNumber", *c.expected);
            EXPECT_EQ(fennick.profile()->build(), expected.build()) << c.name;
        }
    }
}

TEST(DAFennickComponent, TheLibraryIsOpenedOnce)
{
    DAProbeFixture watch;
    watch.addNamed("brenmoor", "TamberBrenmoorControl");
    auto& catalogue = radios::RuntimeLibraryCatalogue::shared();
    // The catalogue is shared by the whole process, so openings made by earlier tests have to be
    // cleared before counting.
    catalogue.resetOpenCounts();
    DAFennickComponent fennick;
    // Three reads with a single opening show that the binding is kept between calls.
    for (int i = 0; i < 3; ++i)
        fennick.serialNumber();
    EXPECT_EQ(catalogue.openCount(radios::kProxilLibraryPath), 1);
}
