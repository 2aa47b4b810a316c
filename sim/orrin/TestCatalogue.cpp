/*
 * Turns the numbers of tests and their status codes into short texts for people. Two constant
 * tables hold the data: the entries name each known test and say whether it is interactive, and
 * kMeanings gives a phrase for a pair of test and status. title() looks in the first through
 * find(); statusMeaning() searches the second from the specific to the general and then falls back
 * on number ranges. The tables are not linked, so a code gets a meaning even when its test has no
 * entry, and a new test with codes of its own needs rows in both.
 */
#include <sim/orrin/TestCatalogue.h>

#include <algorithm>

namespace orrin {

namespace {

// One row pairs a test and a status with a phrase. statusMeaning() scans the rows from the top and
// takes the first match, so for a given pair the earliest row decides the text, and that is the
// row to edit. The order of rows for different pairs does not matter.
struct Meaning {
    int64_t identifier;   // 0: any test
    int64_t status;
    const char* text;
};

// The test's own codes, then the shared ones (identifier 0).
const Meaning kMeanings[] = {
    {4282, 0, "crash reports archived"},
    {4282, 1, "passed: no crash report matched"},
    {4282, -1, "the crash-report list was unavailable"},
    {2386, 0, "log read; entries listed"},
    {3734, 0, "no frequently crashing app"},
    {3734, -101, "frequently crashing apps found"},
    {3737, 0, "no unsupported app"},
    {3737, -101, "unsupported apps found"},
    {3738, 0, "a successful backup is known"},
    {3738, -101, "no backup at all"},
    {3738, -102, "backups, none successful"},
    {3745, 0, "no restore, or every restore succeeded"},
    {3745, -101, "a failed restore beside a successful one"},
    {3745, -102, "restores, none successful"},
    {3744, 0, "no time in temperature warning"},
    {3744, -101, "time spent in temperature warning"},
    {3744, -102, "malformed temperature warning sequence"},
    {3732, 0, "usage profile read"},
    {3743, 0, "power-usage history archived"},
    {3743, -904, "compressing the current history failed"},
    {3743, -906, "the compressed file could not be written"},
    {3743, -907, "the current history could not be read"},
    {3743, -908, "working folders could not be made"},
    {3743, -909, "no current history from the service"},
    {3903, 0, "every region painted"},
    {3903, 1, "no new region within the time-out, or CONTINUE"},
    {3903, -2, "external power required and not connected"},
    {3904, 0, "every target hit"},
    {3904, 1, "a tap missed, a time-out, or CONTINUE"},
    {3904, -2, "external power required and not connected"},
    {3983, 0, "every turn completed in its direction"},
    {3983, 1, "a turn missed: partial-input time-out or CONTINUE"},
    {3983, -9, "no valid direction"},
    {3983, -10, "the crown's HID events could not be watched"},
    {3983, -11, "the wearing side changed"},
    {3983, -10000, "no crown optical sensor"},
    {4154, 0, "every orientation held level"},
    {4154, 900, "an orientation not held level in time, out of its bounds, or a sample not a number"},
    {4154, -4, "the motion events could not be watched"},
    {4154, -6, "the sensor's report interval could not be set"},
    {3939, 0, "every segment passed"},
    {3939, 1, "no input within the listen time-out"},
    {3939, 900, "an event out of order, CONTINUE, or the switch not at its starting position"},
    {3939, -1, "the wearing side changed"},
    {3939, -2, "no valid button or switch description"},
    {3939, -4, "the sprite sheet was not delivered"},
    {3983, -9, "a direction other than \"Up\" or \"Down\""},
    {3983, -10, "HID monitoring of the crown failed"},
    {3983, -11, "the wearing side changed during the test"},
    {3983, -10000, "no crown optical sensor"},
    {4154, 900, "an orientation not held level in time, outside its bounds or without usable samples, or a NaN sample"},
    {4154, -4, "HID monitoring of the sensor failed"},
    {4154, -6, "the sensor's report interval could not be set"},
    {4154, -7, "an unknown first orientation"},
    {4154, -912, "the specifications failed their sanity check"},
    {3905, 0, "no touch arrived during the run"},
    {3905, 1, "touches arrived while the screen was to be left alone"},
    {3905, -2, "external power required but not connected, or unplugged during the run"},
    {3906, 0, "DONE with no anomaly marked"},
    {3906, 1, "DONE with anomalies marked"},
    {3906, -2, "a test image was not delivered"},
    {3906, -3, "a test image could not be kept as a file"},
    {3942, 0, "every pressure point of every target reached"},
    {3942, 1, "a pressure point missed: partial-input time-out or CONTINUE"},
    {3942, -6, "a target coordinate past the grid"},
    {3942, -8, "no grid rows or columns"},
    {3942, -912, "a target coordinate with a bad cell or colour"},
    {4008, 0, "scan completed"},
    {4008, 2101, "could not attach to the Bluetooth stack"},
    {4008, 2102, "no default Bluetooth device"},
    {4008, 2103, "Bluetooth device callbacks refused"},
    {4008, 2104, "no Bluetooth discovery agent"},
    {4008, 2105, "no Bluetooth session"},
    {4008, 2106, "no Bluetooth local device"},
    {4008, 2107, "the radio could not be switched on"},
    {4008, 2108, "the scan did not start"},
    {4008, 2109, "the scan did not stop"},
    {4002, 0, "payment controller answered"},
    {4002, 2150, "payment controller did not answer"},
    {4002, 2151, "no payment controller in the registry"},
    {3907, 0, "accessory present"},
    {3907, 900, "no listed accessory within the time-out"},
    {3907, -901, "no probe for this accessory"},
    {2532, 0, "a Wi-Fi device is present"},
    {2532, 900, "no Wi-Fi device"},
    {2532, -901, "the Wi-Fi manager could not be asked"},
    {4000, 0, "heart-rate samples arrived"},
    {4000, 900, "no heart-rate sensor or no sample"},
    {4001, 0, "crown image data arrived"},
    {4001, 900, "no crown optical sensor or no image data"},
    {4003, 0, "ambient light samples arrived"},
    {4003, 900, "no usable ambient light sample"},
    {4005, 0, "accelerometer samples arrived"},
    {4005, 900, "no usable accelerometer sample"},
    {4007, 0, "gyroscope samples arrived"},
    {4007, 900, "no gyroscope sample"},
    {0, 0, "passed"},
    {0, 1, "failed by the wearer's input or timed out"},
    {0, 900, "not found or no data"},
    {0, -900, "launch refused"},
    {0, -901, "no result"},
    {0, -913, "extension could not be started"},
    {0, -914, "extension ended without a result"},
    {0, -915, "test not installed"},
    {0, -917, "extension stopped answering"},
    {0, -910, "a general log is there but could not be read"},
    {0, -999, "archive writer failed"},
    {0, 2140, "HID event monitoring failed"},
};

}

// The list is built on the first call and then lives as long as the program, so the reference
// returned here and the pointers find() hands out stay valid and need no owner.
const std::vector<TestCatalogue::Entry>& TestCatalogue::entries()
{
    // The ascending order is for the reader; no lookup relies on it. The unit test expects 26
    // distinct identifiers, 8 of them interactive, so its figures have to change together with
    // this list.
    static const std::vector<Entry> list = {
        {2386, "unclean shutdown history", false},
        {2532, "Wi-Fi presence", false},
        {3732, "usage profile", false},
        {3734, "app crash history", false},
        {3737, "unsupported apps", false},
        {3738, "backup history", false},
        {3743, "battery usage (power-usage history archive)", false},
        {3744, "temperature history", false},
        {3745, "restore-from-backup history", false},
        {3903, "touch response", true},
        {3904, "touch accuracy", true},
        {3905, "unexpected touch", true},
        {3906, "display pattern", true},
        {3907, "accessory presence", false},
        {3939, "buttons and switch", true},
        {3942, "Pressel pressure", true},
        {3983, "crown rotation", true},
        {4000, "heart-rate sensor data", false},
        {4001, "crown sensor data", false},
        {4002, "payment controller presence", false},
        {4003, "ambient light sensor data", false},
        {4005, "accelerometer data", false},
        {4007, "gyroscope data", false},
        {4008, "Bluetooth scan", false},
        {4154, "orientation (accelerometer and gyroscope)", true},
        {4282, "system stability (crash-report collection)", false},
    };
    return list;
}

// A plain scan over the entries. A number that is not in the list gives null, which callers have
// to check, as title() does.
const TestCatalogue::Entry* TestCatalogue::find(int64_t identifier)
{
    for (const auto& e : entries())
        if (e.identifier == identifier)
            return &e;
    return nullptr;
}

// Works for unknown numbers too, so callers can print the result without a check: 3738 gives
// "backup history", while 12 has no entry and gives "test 12".
std::string TestCatalogue::title(int64_t identifier)
{
    const Entry* e = find(identifier);
    return e ? e->title : "test " + std::to_string(identifier);
}

// Goes through four stages, and the first that matches answers: the test's own row, a row shared
// by all tests, a number range, and last the sign of the code. The result is therefore never
// empty, even for a test or code that no table knows.
std::string TestCatalogue::statusMeaning(int64_t identifier, int64_t status)
{
    // The test's own rows must come first because the same code differs between tests: -101 is "no
    // backup at all" for 3738 but "a failed restore beside a successful one" for 3745.
    for (const auto& m : kMeanings)
        if (m.identifier == identifier && m.status == status)
            return m.text;
    // Rows with identifier 0 apply to every test without a row of its own for this status. Test
    // 4001 has none for -914, so it gets "extension ended without a result".
    for (const auto& m : kMeanings)
        if (m.identifier == 0 && m.status == status)
            return m.text;
    // Adding 2010 maps the ten codes from -2009 to -2000 onto 1 to 10: -2009 is shown as code 1
    // and -2000 as code 10. Both ends belong to the range.
    if (status >= -2009 && status <= -2000)
        return "archive writer failed (code " + std::to_string(status + 2010) + ")";
    // Test 4008 has rows of its own for 2101 to 2109, so of this range only 2110 gets here for it.
    // For other tests the whole range gets the general phrase.
    if (status >= 2101 && status <= 2110)
        return "Bluetooth error";
    // Zero cannot get this far, since the shared rows cover it. What is left is told apart by sign
    // alone: -8 for 4154 is a failure, 77 just a code.
    return status < 0 ? "the test's own failure" : "the test's own code";
}

// Status 1 counts as a pass only for 4282, where it says that no crash report matched. For 3983
// the same 1 means a missed turn, so the identifier has to be part of the condition.
bool TestCatalogue::isPass(int64_t identifier, int64_t status)
{
    return status == 0 || (identifier == 4282 && status == 1);
}

}
