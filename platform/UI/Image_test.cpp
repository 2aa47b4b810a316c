/*
 * Checks image loading, PNG decoding, tinting and string lookup against real files in a temporary
 * folder. The fixture creates the folder before each test and removes it afterwards, and the tests
 * write what they need into it. Expected results sit in tables of cases, and the failure messages
 * mostly carry the case's name or key.
 */
#include <UI/GraphicsContext.h>
#include <UI/Image.h>
#include <UI/ResourceBundle.h>
#include <UI/Screen.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace ui;
namespace fs = std::filesystem;

namespace {
class ResourceFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the X characters in place, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/ui-image-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        fs::remove_all(folder);
        // The main screen is global state; clearing it keeps one test's scale from reaching the
        // next.
        Screen::setMainScreen(nullptr);
    }
    void writeSquare(const std::string& file, double scale, const Color& c)
    {
        // The square is 4 points wide at any scale, so the files hold 4, 8 and 12 pixels a side.
        // That is why every variant must report a size of 4 by 4, while its colour tells which
        // file was loaded.
        auto ctx = GraphicsContext::createBitmap({4, 4}, scale);
        ctx->setFillColor(c);
        ctx->fillRect({0, 0, 4, 4});
        ASSERT_TRUE(ctx->makeImage()->writePNG(folder + "/" + file));
    }
    void writeText(const std::string& file, const std::string& text)
    {
        std::ofstream(folder + "/" + file) << text;
    }
    std::string folder;
};
}

TEST_F(ResourceFolder, NamedImagesPickTheScaleOfTheScreen)
{
    writeSquare("mark.png", 1, Color::redColor());
    writeSquare("mark@2x.png", 2, Color::greenColor());
    writeSquare("mark@3x.png", 3, Color::blueColor());
    struct Case {
        double screenScale;
        std::string name;
        double imageScale;
        Pixel colour;
    };
    const Case cases[] = {
        {2, "mark", 2, {0, 255, 0, 255}},
        {3, "mark", 3, {0, 0, 255, 255}},
        {1, "mark", 1, {255, 0, 0, 255}},
        {2, "mark@3x", 3, {0, 0, 255, 255}},   // an explicit variant
        {2, "mark.png", 2, {0, 255, 0, 255}},
    };
    for (const auto& c : cases) {
        // The screen has to be in place before the lookup, since its scale decides which variant
        // wins.
        Screen::setMainScreen(std::make_shared<Screen>(Screen::kRegularSize, c.screenScale));
        auto image = Image::named(c.name, folder);
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->scale(), c.imageScale) << c.name;
        EXPECT_EQ(image->size(), (Size{4, 4})) << c.name;
        EXPECT_EQ(image->pixelAt(1, 1), c.colour) << c.name;
    }
    for (std::string bad : {"missing", "../mark", "", "sub/mark"})
        EXPECT_EQ(Image::named(bad, folder), nullptr) << bad;
}

TEST_F(ResourceFolder, BrokenPNGDataIsAnErrorNotACrash)
{
    auto good = GraphicsContext::createBitmap({2, 2}, 1)->makeImage()->pngData();
    struct Case {
        std::string what;
        std::vector<uint8_t> bytes;
        int64_t code;
    };
    auto huge = good;
    // In a PNG, 8 signature bytes, a 4-byte chunk length and a 4-byte chunk type come before the
    // width, so byte 16 is its highest byte. The width of 2 becomes 0x7f000002, against a limit of
    // 8192.
    huge[16] = 0x7f;   // width far beyond the limit
    // The signature and header chunk take 33 bytes, so a cut at 40 leaves the header whole and
    // breaks off inside the next chunk. This case therefore gets past the size check and fails
    // later, with its own code.
    auto cut = std::vector<uint8_t>(good.begin(), good.begin() + 40);
    const Case cases[] = {
        {"empty", {}, 1},
        {"not a PNG", {'h', 'e', 'l', 'l', 'o'}, 1},
        {"oversized header", huge, 2},
        {"truncated", cut, 3},
    };
    for (const auto& c : cases) {
        core::ErrorPtr error;
        auto image = Image::fromPNGData(c.bytes.data(), c.bytes.size(), 1, &error);
        EXPECT_EQ(image, nullptr) << c.what;
        ASSERT_TRUE(error) << c.what;
        EXPECT_EQ(error->domain(), "ui.image");
        EXPECT_EQ(error->code(), c.code) << c.what;
    }
    core::ErrorPtr error;
    EXPECT_TRUE(Image::fromPNGData(good.data(), good.size(), 1, &error));
    EXPECT_FALSE(error);
}

TEST_F(ResourceFolder, TintKeepsAlphaAndTakesTheColour)
{
    auto ctx = GraphicsContext::createBitmap({2, 1}, 1);
    ctx->setFillColor(Color::white(1, 0.5));
    ctx->fillRect({0, 0, 1, 1});
    auto tinted = ctx->makeImage()->tinted(Color::redColor());
    // Half of 255 is 127.5, hence the tolerance of 1 on alpha. Red is near 255 and not 128 because
    // pixelAt reports straight alpha; undoing the premultiplication can cost a little precision.
    // The second pixel was never painted and must stay transparent.
    Pixel half = tinted->pixelAt(0, 0);
    EXPECT_NEAR(half.a, 128, 1);
    EXPECT_NEAR(half.r, 255, 2);
    EXPECT_EQ(half.g, 0);
    EXPECT_EQ(tinted->pixelAt(1, 0).a, 0);
}

TEST_F(ResourceFolder, LocalizedStringsFallBackToTheDefaultThenTheKey)
{
    // An empty table name in the cases below reads this table.
    writeText("Localizable.strings.json", R"({"CLOSE": "Close", "HISTORY": "History", "COUNT": 3})");
    writeText("Broken.strings.json", "{not json");
    ResourceBundle bundle(folder);
    struct Case {
        std::string key, value, table, text;
    };
    const Case cases[] = {
        {"CLOSE", "", "", "Close"},
        {"CLOSE", "Shut", "", "Close"},          // the table wins over the default
        {"RETRY", "Try again", "", "Try again"},
        {"RETRY", "", "", "RETRY"},              // neither: the key itself
        {"COUNT", "", "", "COUNT"},              // a value that is not text is not used
        {"CLOSE", "", "Missing", "CLOSE"},
        {"CLOSE", "", "Broken", "CLOSE"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bundle.localizedString(c.key, c.value, c.table), c.text) << c.key << " / " << c.table;
    EXPECT_EQ(bundle.pathForResource("../etc/passwd", ""), "");
}
