/*
 * Drives OSDPomel and DAPresselComponent against the touch controller of a DAProbeFixture, from
 * the bits of the error register up to the finished profile entry. A test first readies the
 * controller and then calls the object under test, because the device is opened inside create(),
 * isPresent() or profile(). A failed read must end as no error list rather than a wrong one, and
 * the open handles must be back to zero once the objects are gone.
 */
#include <Diagnostics/Shared/Components/DAPresselComponent.h>
#include <Diagnostics/Shared/Components/OSDPomel.h>
#include <Diagnostics/Shared/Components/testing/DAProbeFixture.h>
#include <gtest/gtest.h>

namespace {

// Lowest byte first, the order in which the register is read: 0x00020801 becomes 01 08 02 00.
core::Data littleEndian(uint32_t v)
{
    return core::Data(std::vector<uint8_t>{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                                           static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)});
}

// Makes the device present and returns the fixture's own controller, so a test can chain
// setReport() or setStartCode() onto the call.
std::shared_ptr<hw::MultitouchController> controller(DAProbeFixture& watch, bool force = true)
{
    watch.touch->setPresent(true);
    watch.touch->setSupportsForce(force);
    return watch.touch;
}

}

TEST(OSDPomel, RegisterBitsBecomeMessages)
{
    struct Case {
        uint32_t value;
        std::vector<std::string> messages;
    };
    // Messages come in rising bit order: 0x1, 0x800 and 0x20000 are bits 0, 11 and 17. Together
    // the rows touch all 32 bits, 14 with a message and 18 without, so a new message has to take
    // its bit out of the last row.
    const Case cases[] = {
        {0, {}},
        {0x00000001 | 0x00000800 | 0x00020000, {"EEPROM header invalid.", "NIMBAL revert defaults.", "Tarn critical error."}},
        {0x80000000, {"Unknown Error"}},
        {0x0000001F, {"EEPROM header invalid.", "EEPROM calibration invalid.", "EEPROM baseline invalid.",
                      "EEPROM version unsupported.", "EEPROM calibration checksum error."}},
        {0x00004000 | 0x00080000, {"Host refclk not detected.", "Prox critical error."}},
        {0x00F00000, {"Tarn offset calibration checksum error.", "Tarn offset calibration missing.",
                      "Tarn force calibration checksum error.", "Tarn force calibration missing."}},
        // Bits without a message.
        {0x20 | 0x40 | 0x80 | 0x100 | 0x200 | 0x400 | 0x1000 | 0x2000 | 0x8000 | 0x10000 | 0x40000 | 0x7F000000, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OSDPomel::messagesForRegister(c.value), c.messages) << std::hex << c.value;
}

TEST(OSDPomel, ReadsTheFourByteRegister)
{
    DAProbeFixture watch;
    controller(watch)->setReport(OSDPomel::kCriticalErrorReport, littleEndian(0x00020801));
    auto pomel = OSDPomel::create();
    ASSERT_TRUE(pomel);
    EXPECT_EQ(watch.touch->lastStartOption(), std::optional<uint32_t>(0x10000001));
    uint64_t value = 0;
    core::LogCapture log;
    auto set = pomel->criticalErrorSet(&value);
    ASSERT_TRUE(set);
    EXPECT_EQ(value, 0x00020801u);
    EXPECT_EQ(set->size(), 3u);
    EXPECT_TRUE(log.contains("Processing \"0x20801\" for pomel critical errors."));
    EXPECT_TRUE(log.contains("Found Pomel critical error: Tarn critical error."));
    EXPECT_EQ(pomel->tarnErrorDetected(), set);
    pomel.reset();
    EXPECT_EQ(watch.touch->openHandles(), 0) << "the device is released with the access object";
}

TEST(OSDPomel, UnreadableRegistersGiveNone)
{
    struct Case {
        const char* name;
        std::optional<core::Data> bytes;   // none: the read fails with code 708
        const char* logged;
    };
    // Short answers pass the read and fail the length check; five bytes do not fit the buffer and
    // already fail in the read, hence the different log lines.
    const Case cases[] = {
        {"two bytes", core::Data(std::vector<uint8_t>{1, 0}), "Unexpected number of bytes returned from MTReport"},
        {"no bytes", core::Data(), "Unexpected number of bytes returned from MTReport"},
        {"five bytes: more than the buffer", core::Data(std::vector<uint8_t>{1, 0, 0, 0, 0}), "getMTReport failed"},
        {"failing read", std::nullopt, "Failed to get MT report with code: 708 (0x2c4)"},
    };
    for (const auto& c : cases) {
        DAProbeFixture watch;
        controller(watch);
        if (c.bytes)
            watch.touch->setReport(OSDPomel::kCriticalErrorReport, *c.bytes);
        else
            watch.touch->setReportFailure(OSDPomel::kCriticalErrorReport, 708);
        core::LogCapture log;
        auto pomel = OSDPomel::create();
        ASSERT_TRUE(pomel) << c.name;
        // A marker value: still 99 afterwards means a failed read left the caller's variable
        // alone.
        uint64_t value = 99;
        EXPECT_FALSE(pomel->criticalErrorSet(&value)) << c.name;
        EXPECT_EQ(value, 99u) << c.name;
        EXPECT_TRUE(log.contains(c.logged)) << c.name;
    }
    DAProbeFixture watch;
    controller(watch);
    auto pomel = OSDPomel::create();
    uint8_t buffer[4];
    // The raw read must also report failure when its last argument is null.
    EXPECT_FALSE(pomel->_getMTReport(OSDPomel::kCriticalErrorReport, buffer, nullptr));
}

TEST(OSDPomel, NoDeviceOrARefusedStartGivesNoAccessObject)
{
    {
        DAProbeFixture watch;
        core::LogCapture log;
        EXPECT_FALSE(OSDPomel::create());
        EXPECT_TRUE(log.contains("Could not create default MTDevice."));
    }
    {
        DAProbeFixture watch;
        // 0x2d8 is the 728 of the log line. The device was opened before the start was refused, so
        // the zero handle count below shows that it was released again.
        controller(watch)->setStartCode(0x2d8);
        core::LogCapture log;
        EXPECT_FALSE(OSDPomel::create());
        EXPECT_TRUE(log.contains("Unable to start MTDevice with code: 728"));
        EXPECT_EQ(watch.touch->openHandles(), 0);
    }
}

TEST(DAPresselComponent, PresentWhenTheTouchDeviceSensesForce)
{
    struct Case {
        bool controller;
        bool force;
        bool present;
    };
    // In the last row controller() is not called, so its force flag never reaches the device and
    // there is none to ask.
    const Case cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const auto& c : cases) {
        DAProbeFixture watch;
        if (c.controller)
            controller(watch, c.force);
        // An error in the register must not change presence, which depends on force sensing alone.
        watch.touch->setReport(OSDPomel::kCriticalErrorReport, littleEndian(0x80000000));
        EXPECT_EQ(DAPresselComponent().isPresent(), c.present) << c.controller << c.force;
        EXPECT_EQ(watch.touch->openHandles(), 0);
    }
}

TEST(DAPresselComponent, ProfileAddsErrorsOnlyWhenThereAreAny)
{
    struct Case {
        const char* name;
        std::optional<core::Data> report;
        std::optional<core::Array> errors;
    };
    // Register 0 decodes to an empty list, while a short or absent report gives no list; profile()
    // treats both alike and leaves "Errors" out.
    const Case cases[] = {
        {"register 0", littleEndian(0), std::nullopt},
        {"three bits", littleEndian(0x00020801),
         core::Array{"EEPROM header invalid.", "NIMBAL revert defaults.", "Tarn critical error."}},
        {"short report", core::Data(std::vector<uint8_t>{1, 0}), std::nullopt},
        {"no report", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        DAProbeFixture watch;
        controller(watch);
        if (c.report)
            watch.touch->setReport(OSDPomel::kCriticalErrorReport, *c.report);
        auto entry = DAPresselComponent().profile()->build();
        if (c.errors)
            EXPECT_EQ(entry, (core::Dictionary{{"Errors", *c.errors}, {"type", "Pressel"}})) << c.name;
        else
            EXPECT_EQ(entry, (core::Dictionary{{"type", "Pressel"}})) << c.name;
        EXPECT_EQ(watch.touch->openHandles(), 0) << c.name;
    }
    // Without a device OSDPomel::create() gives nothing, and the base entry remains.
    DAProbeFixture noDevice;
    EXPECT_EQ(DAPresselComponent().profile()->build(), (core::Dictionary{{"type", "Pressel"}}));
}
