/*
 * Checks that a result's two encoders agree byte for byte, with data given as values or as bytes.
 * The first test also decodes the bytes and expects every field back. The second switches forms on
 * one result and expects the latest data to win.
 */
#include <Core/Wire.h>
#include <Core/WireWriter.h>
#include <Vexkit/VKResult.h>
#include <gtest/gtest.h>

namespace {

const core::Dictionary kData{{"entries", core::Array{core::Dictionary{{"timestamp", "2026-12-21T10:35:51Z"},
                                                                      {"type", "109"},
                                                                      {"fields", core::Dictionary{}}}}},
                             {"count", 1}};

}

TEST(VKResult, ItsWireFormIsTheEncodingOfItsValueWithDataAsValuesOrAsBytes)
{
    struct Case {
        const char* name;
        std::optional<int64_t> status;
        std::vector<std::string> files;
        bool encodedData;
    };
    // Status 0 appears beside no status because the two must stay distinct: an integer on the wire
    // for one, null for the other.
    const Case cases[] = {
        {"no status, no files", std::nullopt, {}, false},
        {"a status and files", 0, {"/private/var/tmp/a.txt", "b.json"}, false},
        {"data handed over encoded", -910, {"c.log"}, true},
        {"encoded, without a status", std::nullopt, {}, true},
    };
    for (const auto& c : cases) {
        auto result = VKResult::create();
        result->setStatusCode(c.status);
        result->setFiles(c.files);
        if (c.encodedData)
            result->setEncodedData(core::WireBytes::of(kData));
        else
            result->setData(kData);
        // Read before wire(), so the encoded cases also cover bytes sent on after data() has
        // decoded them.
        EXPECT_EQ(result->data(), kData) << c.name;
        const std::vector<uint8_t> wire = result->wire().joined();
        EXPECT_EQ(wire, core::Wire::encode(result->encoded())) << c.name;
        auto back = VKResult::decode(core::Wire::decode(wire, nullptr));
        ASSERT_TRUE(back) << c.name;
        EXPECT_EQ(back->statusCode(), c.status) << c.name;
        EXPECT_EQ(back->data(), kData) << c.name;
        EXPECT_EQ(back->files(), c.files) << c.name;
    }
}

TEST(VKResult, TheLastDataSetIsTheResultsWhicheverForm)
{
    auto result = VKResult::create();
    result->setEncodedData(core::WireBytes::of(kData));
    // Has to drop the earlier bytes, which wire() would otherwise prefer to these values.
    result->setData(core::Dictionary{{"other", true}});
    EXPECT_EQ(result->data(), (core::Dictionary{{"other", true}}));
    EXPECT_EQ(result->wire().joined(), core::Wire::encode(result->encoded()));

    // Has to mark the data undecoded, or data() would go on returning the "other" dictionary.
    result->setEncodedData(core::WireBytes::of(kData));
    EXPECT_EQ(result->data(), kData);
    EXPECT_EQ(result->wire().joined(), core::Wire::encode(result->encoded()));
}
