/*
 * Checks the audio component's presence codes and profile against registry entries added through a
 * fixture. The two presence tests are tables: each row states what the registry holds and the code
 * that must come back, and the codec table also names the text that must be logged.
 */
#include <Diagnostics/Shared/Components/DAAudioComponent.h>
#include <Diagnostics/Shared/Engine/DAVocabulary.h>
#include <Diagnostics/Shared/Components/testing/DAProbeFixture.h>
#include <gtest/gtest.h>

using hw::RegistryEntry;
using hw::RegistryValue;

TEST(DAAudioComponent, CodecPresenceCodes)
{
    struct Case {
        const char* name;
        std::optional<RegistryValue::Entries> codec;   // the codec service's properties; none: no service
        int64_t code;
        const char* logged;
    };
    // The rows separate a codec that fails its ping (2001) from one that is not matched at all
    // (2002). A service with another CodecUID belongs to the second group even though its ping is
    // true.
    const Case cases[] = {
        {"ping answers YES", RegistryValue::Entries{{"CodecUID", RegistryValue::string("Codec")}, {"Ping", RegistryValue::boolean(true)}}, 0, nullptr},
        {"ping answers NO", RegistryValue::Entries{{"CodecUID", RegistryValue::string("Codec")}, {"Ping", RegistryValue::boolean(false)}}, 2001, "Codec ping failed."},
        {"ping is the number 1", RegistryValue::Entries{{"CodecUID", RegistryValue::string("Codec")}, {"Ping", RegistryValue::integer(1, 1)}}, 2001, "Codec ping failed."},
        {"no ping", RegistryValue::Entries{{"CodecUID", RegistryValue::string("Codec")}}, 2001, "Codec ping failed."},
        {"another codec", RegistryValue::Entries{{"CodecUID", RegistryValue::string("Speaker")}, {"Ping", RegistryValue::boolean(true)}}, 2002, "Cannot find TamberEmbeddedAudio service."},
        {"no service", std::nullopt, 2002, "Cannot find TamberEmbeddedAudio service."},
    };
    for (const auto& c : cases) {
        // Each row gets its own fixture, so that an entry added for one row cannot satisfy the
        // next: "no service" must not find an earlier codec.
        DAProbeFixture watch;
        if (c.codec)
            watch.add(RegistryEntry::create("TamberEmbeddedAudio", "audio-codec", *c.codec));
        // The codec identifier and no identifier must take the same path and give the same code.
        for (auto id : {std::optional<std::string>(DAIdentifierCodec), std::optional<std::string>()}) {
            // A capture made for each identifier keeps the first run's message from passing the
            // second run's check.
            core::LogCapture log;
            DAAudioComponent audio(id);
            EXPECT_EQ(audio.checkPresence(), core::Value(c.code)) << c.name;
            EXPECT_EQ(audio.isPresent(), c.code == 0) << c.name;
            if (c.logged) {
                EXPECT_TRUE(log.contains(c.logged)) << c.name;
            }
        }
    }
}

TEST(DAAudioComponent, HapticEnginePresenceCodes)
{
    struct Case {
        std::vector<const char*> names;
        int64_t code;
    };
    // The last row holds near misses: "audio-actuator1" and "pellam-x" must not count, so a match
    // on a prefix would fail here.
    const Case cases[] = {
        {{"audio-actuator"}, 0},
        {{"audio-actuator0"}, 0},
        {{"pellam", "lorni-arc"}, 0},
        {{"pellam"}, 2004},
        {{"lorni-arc"}, 2003},
        {{}, 900},
        {{"audio-actuator1", "pellam-x"}, 900},
    };
    for (const auto& c : cases) {
        DAProbeFixture watch;
        for (const char* name : c.names)
            watch.addNamed(name);
        DAAudioComponent haptic{std::string(DAIdentifierHapticEngine)};
        EXPECT_EQ(haptic.checkPresence(), core::Value(c.code)) << c.names.size();
    }
}

TEST(DAAudioComponent, ProfileIsTheBaseEntry)
{
    DAProbeFixture watch;
    // Comparing the whole dictionary also shows that no extra key gets in, such as a presence
    // code.
    EXPECT_EQ(DAAudioComponent(std::string(DAIdentifierCodec)).profile()->build(),
              (core::Dictionary{{"type", "Audio"}, {"identifier", "Codec"}}));
    // Without an identifier the key must be absent, not null or empty.
    EXPECT_EQ(DAAudioComponent().profile()->build(), (core::Dictionary{{"type", "Audio"}}));
}
