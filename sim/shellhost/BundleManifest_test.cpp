/*
 * Checks the manifest parser with one good text and a table of bad ones. Each bad text must be
 * refused with an error that mentions the expected word, so a refusal for some other reason shows
 * up as a failure.
 */
#include <gtest/gtest.h>
#include <sim/shellhost/BundleManifest.h>

TEST(BundleManifest, GoodManifestsReadAndBadOnesNameTheirField)
{
    // A null error pointer is allowed, here on the path that succeeds.
    auto good = BundleManifest::parse(
        R"({"name": "Quickpane", "kind": "glance", "entry": "QuickpaneBundleMain", "library": "Quickpane.so"})", nullptr);
    ASSERT_TRUE(good);
    EXPECT_EQ(good->kind, BundleManifest::Kind::Glance);
    EXPECT_EQ(good->entry, "QuickpaneBundleMain");

    // The text to parse, and a word its error message must contain.
    struct Case {
        const char* text;
        const char* mentions;
    };
    // Most rows spoil a single thing in an otherwise good manifest. ".so" fails on its length, "rm
    // -rf x" on its first space. The last row is cut off in mid-object, so only the general
    // "manifest" prefix is expected.
    const Case cases[] = {
        {R"({"name": "Q", "kind": "glance", "entry": "E", "library": "../evil.so"})", "library"},
        {R"({"name": "Q", "kind": "glance", "entry": "E", "library": "/lib/x.so"})", "library"},
        {R"({"name": "Q", "kind": "glance", "entry": "E", "library": "x.dylib"})", "library"},
        {R"({"name": "Q", "kind": "glance", "entry": "E", "library": ".so"})", "library"},
        {R"({"name": "Q", "kind": "glance", "entry": "rm -rf x", "library": "x.so"})", "entry"},
        {R"({"name": "Q", "kind": "glance", "entry": "9abc", "library": "x.so"})", "entry"},
        {R"({"name": "Q", "kind": "watchface", "entry": "E", "library": "x.so"})", "kind"},
        {R"({"name": "", "kind": "glance", "entry": "E", "library": "x.so"})", "name"},
        {R"({"name": "Q", "kind": "glance", "entry": "E"})", "library"},
        {R"({"name": 3, "kind": "glance", "entry": "E", "library": "x.so"})", "name"},
        {R"({"name": "Q", "kind": "glance", "entry": "E", "library": "x.so", "extra": 1})", "extra"},
        {R"(["glance"])", "object"},
        {R"({"name": "Q", )", "manifest"},
    };
    for (const auto& c : cases) {
        core::ErrorPtr error;
        EXPECT_FALSE(BundleManifest::parse(c.text, &error)) << c.text;
        // Must stop the test when no error was set, because the next check dereferences it.
        ASSERT_TRUE(error) << c.text;
        EXPECT_NE(error->localizedDescription().find(c.mentions), std::string::npos)
            << c.text << ": " << error->localizedDescription();
    }
    core::ErrorPtr error;
    // One byte over the limit, 16385 spaces.
    EXPECT_FALSE(BundleManifest::parse(std::string(BundleManifest::kMaxBytes + 1, ' '), &error));
}
