/*
 * Checks how a device profile is read from JSON text, from a file and through the process-wide
 * shared profile. Failures surface in two ways: `fromJson` and `load` return null and fill the
 * `ErrorPtr`, while `shared()` hands out an empty profile that carries its error in `loadError()`.
 * The shared test depends on order: ORRIN_DEVICE is changed first, then `setShared(nullptr)` drops
 * the cached profile, and the next `shared()` reads the variable again.
 */
#include <Core/DeviceProfile.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace core;

namespace {

// Each call gets a fresh folder, so the file can keep the exact name that the error messages
// quote.
std::string writeTemp(const std::string& name, const std::string& text)
{
    // An array rather than a pointer to a literal, because mkdtemp overwrites the X's in place.
    char folder[] = "/tmp/orrin-profile-XXXXXX";
    EXPECT_NE(mkdtemp(folder), nullptr);
    std::string path = std::string(folder) + "/" + name;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the path is returned.
    std::ofstream(path) << text;
    return path;
}

// Restores the process's profile and ORRIN_DEVICE after a test that changes them.
struct SharedProfileGuard {
    // Also runs when an ASSERT leaves the test early. The variable goes first, so that the next
    // `shared()` cannot load the test's file again.
    ~SharedProfileGuard()
    {
        unsetenv("ORRIN_DEVICE");
        DeviceProfile::setShared(nullptr);
    }
};

}

TEST(DeviceProfile, MalformedProfilesNameTheFileAndThePlace)
{
    struct Case {
        const char* json;
        const char* message;   // a fragment of the error
        int64_t code;
    };
    // An array at the top is valid JSON yet counts as Malformed; BadSection is for a fault under a
    // key of the top object. Where the text itself does not parse, only the file name prefix of
    // the message is pinned.
    const Case cases[] = {
        {R"({"registry": {}, "gadgets": {}})", "watch.json: gadgets: unknown section", DeviceProfile::BadSection},
        {R"({"answers": [1, 2]})", "watch.json: answers: expected an object, found array", DeviceProfile::BadSection},
        {R"({"name": 7})", "watch.json: name: expected a string", DeviceProfile::BadSection},
        {R"([1, 2])", "watch.json: expected an object at the top, found array", DeviceProfile::Malformed},
        {R"({"registry": )", "watch.json: ", DeviceProfile::Malformed},
        {"", "watch.json: ", DeviceProfile::Malformed},
    };
    for (const auto& c : cases) {
        ErrorPtr error;
        auto profile = DeviceProfile::fromJson(c.json, "watch.json", &error);
        EXPECT_EQ(profile, nullptr) << c.json;
        // An ASSERT, since the lines below dereference the error; a failure here ends the test
        // without trying the later cases.
        ASSERT_NE(error, nullptr) << c.json;
        EXPECT_EQ(error->domain(), DeviceProfile::kErrorDomain);
        EXPECT_EQ(error->code(), c.code) << c.json;
        EXPECT_NE(error->localizedDescription().find(c.message), std::string::npos)
            << c.json << " gave " << error->localizedDescription();
    }
}

TEST(DeviceProfile, SectionsOfAGoodProfile)
{
    ErrorPtr error;
    auto profile = DeviceProfile::fromJson(R"({"name": "test watch", "answers": {"SerialNumber": "F00D"}})",
                                           "good.json", &error);
    // The streamed text is evaluated only on failure, so a null `error` is not dereferenced when
    // parsing succeeds.
    ASSERT_NE(profile, nullptr) << error->localizedDescription();
    EXPECT_FALSE(profile->isEmpty());
    auto answers = profile->section("answers");
    ASSERT_TRUE(answers.has_value());
    EXPECT_EQ(answers->get("SerialNumber")->stringValue(), "F00D");
    EXPECT_FALSE(profile->section("registry").has_value());
    EXPECT_FALSE(profile->section("name").has_value()) << "metadata is no section";
    EXPECT_EQ(profile->errorAt("answers.SerialNumber", "expected data")->localizedDescription(),
              "good.json: answers.SerialNumber: expected data");
}

TEST(DeviceProfile, MissingFileIsAnError)
{
    ErrorPtr error;
    EXPECT_EQ(DeviceProfile::load("/nonexistent/folder/devices.json", &error), nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code(), DeviceProfile::Unreadable);
    // `rfind` with start 0 can match only at index 0, which makes this a starts-with check. The
    // message has the bare file name, not the folder.
    EXPECT_EQ(error->localizedDescription().rfind("devices.json: cannot open", 0), 0u)
        << error->localizedDescription();
}

TEST(DeviceProfile, SharedReadsOrrinDeviceOnceAndFallsBackToAnEmptyWatch)
{
    SharedProfileGuard guard;
    std::string path = writeTemp("watch.json", R"({"device": {"variant": 0}})");

    unsetenv("ORRIN_DEVICE");
    DeviceProfile::setShared(nullptr);
    EXPECT_TRUE(DeviceProfile::shared()->isEmpty());
    EXPECT_EQ(DeviceProfile::shared()->loadError(), nullptr) << "no profile is no error";

    setenv("ORRIN_DEVICE", path.c_str(), 1);
    DeviceProfile::setShared(nullptr);
    auto first = DeviceProfile::shared();
    EXPECT_TRUE(first->section("device").has_value());
    std::ofstream(path) << R"({"answers": {}})";   // read once: a later change is not seen
    // The rewritten file has no "device" section, but the same object comes back because nothing
    // has reset the cache.
    EXPECT_EQ(DeviceProfile::shared(), first);

    setenv("ORRIN_DEVICE", "/nonexistent/broken.json", 1);
    DeviceProfile::setShared(nullptr);
    auto broken = DeviceProfile::shared();
    // A file that cannot be loaded still gives a usable, empty profile; `loadError()` tells it
    // apart from the case with no profile set.
    EXPECT_TRUE(broken->isEmpty());
    ASSERT_NE(broken->loadError(), nullptr);
    EXPECT_EQ(broken->fileName(), "broken.json");

    std::string bad = writeTemp("bad.json", R"({"registry": {}, "wristband": {}})");
    setenv("ORRIN_DEVICE", bad.c_str(), 1);
    DeviceProfile::setShared(nullptr);
    ASSERT_NE(DeviceProfile::shared()->loadError(), nullptr);
    EXPECT_EQ(DeviceProfile::shared()->loadError()->localizedDescription(), "bad.json: wristband: unknown section");
}

TEST(DeviceProfile, ShippedProfilesParse)
{
    const char* source = std::getenv("ORRIN_SOURCE_DIR");
    // Must stop the test here: building a std::string from a null pointer below would be
    // undefined.
    ASSERT_NE(source, nullptr) << "ctest sets ORRIN_SOURCE_DIR";
    for (const char* name : {"watch-regular.json", "watch-compact.json", "watch-faulty.json"}) {
        ErrorPtr error;
        auto profile = DeviceProfile::load(std::string(source) + "/sim/devices/" + name, &error);
        ASSERT_NE(profile, nullptr) << error->localizedDescription();
        EXPECT_TRUE(profile->section("registry").has_value()) << name;
    }
}
