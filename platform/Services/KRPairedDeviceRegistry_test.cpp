/*
 * Checks how the registry reads its profile section, when unpairing begins, and what an erase
 * removes or keeps. Each test works in its own temporary watch root, so records left by one do not
 * reach the next. Since unpairing is answered from another thread and goes on working afterwards,
 * the helpers first block on a semaphore for the answer, then poll for files written later.
 */
#include <Core/DeviceProfile.h>
#include <Core/Json.h>
#include <Core/Semaphore.h>
#include <Core/TemporaryWatchRoot.h>
#include <Core/WatchFileSystem.h>
#include <Core/WatchPath.h>
#include <Services/KRPairedDeviceRegistry.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Unpairs and waits for the answer, which comes on another thread.
core::ErrorPtr unpair(KRPairedDeviceRegistry& registry, std::shared_ptr<KRDevice> device, bool obliterate)
{
    auto done = core::Semaphore::create();
    core::ErrorPtr answer;
    std::thread::id caller = std::this_thread::get_id(), answered;
    // Capturing the locals by reference works because the function waits for the signal before it
    // returns. The signal comes last, so both values are set when the waiting thread reads them.
    registry.unpairWithDevice(device, obliterate, [&](core::ErrorPtr error) {
        answer = error;
        answered = std::this_thread::get_id();
        done->signal();
    });
    done->wait();
    EXPECT_TRUE(answered != caller) << "the answer comes on another thread";
    return answer;
}

// The erase runs after the answer, on the same worker: wait for its record.
std::optional<core::Value> waitForEraseRecord()
{
    // Up to 400 tries with pauses of 5 ms, so about two seconds before giving up with an empty
    // result.
    for (int i = 0; i < 400; ++i) {
        if (auto text = core::WatchFileSystem::readFile(KRPairedDeviceRegistry::kEraseRecordPath))
            return core::Json::parse(*text, nullptr);
        // Nobody signals this semaphore, so the wait simply runs to its deadline and serves as a
        // sleep.
        auto pause = core::Semaphore::create();
        pause->wait(core::Deadline::after(0.005));
    }
    return std::nullopt;
}

}

TEST(KRPairedDeviceRegistry, ProfileGivesTheActiveDeviceAndWhetherUnpairingBegins)
{
    core::TemporaryWatchRoot root;
    struct Case {
        const char* json;
        bool hasDevice;
        const char* error;
    };
    // The first three are valid, including a profile with no pairing section. In the last three a
    // required key is missing, a value is not an allowed word, or a key is unknown, and the error
    // text must name the culprit.
    const Case cases[] = {
        {R"({"pairing": {"activeDevice": {"name": "Phone", "pairingID": "A1"}}})", true, nullptr},
        {R"({"pairing": {"activeDevice": null}})", false, nullptr},
        {R"({})", false, nullptr},
        {R"({"pairing": {"activeDevice": {"name": "Phone"}}})", false, "pairingID"},
        {R"({"pairing": {"unpairWithDevice": "maybe"}})", false, "\"begins\" or \"fails\""},
        {R"({"pairing": {"other": 1}})", false, "other"},
    };
    for (const auto& c : cases) {
        core::ErrorPtr error;
        auto profile = core::DeviceProfile::fromJson(c.json, "d.json", &error);
        // The JSON itself is well formed in every case, so the failures expected below come from
        // fromProfile.
        ASSERT_TRUE(profile) << c.json;
        auto registry = KRPairedDeviceRegistry::fromProfile(*profile, &error);
        // Also holds for the failing cases: a registry is still returned, with no active device.
        EXPECT_EQ(registry->getActivePairedDevice() != nullptr, c.hasDevice) << c.json;
        if (c.error) {
            ASSERT_NE(error, nullptr) << c.json;
            EXPECT_NE(error->localizedDescription().find(c.error), std::string::npos) << error->localizedDescription();
        } else {
            EXPECT_EQ(error, nullptr) << c.json;
        }
    }
}

TEST(KRPairedDeviceRegistry, UnpairingBeginsOrFailsWithAndWithoutADevice)
{
    core::TemporaryWatchRoot root;
    struct Case {
        bool withDevice, withoutDevice, giveDevice;
        bool began;
    };
    // In the last three cases the two flags differ, so looking at the wrong one would give the
    // opposite result. For example, {false, true, true, false} passes a device while only
    // unpairing without one is allowed, and must fail.
    const Case cases[] = {
        {true, true, true, true}, {false, true, true, false}, {false, true, false, true}, {true, false, false, false},
    };
    for (const auto& c : cases) {
        auto registry = KRPairedDeviceRegistry::create(std::make_shared<KRDevice>("Phone", "A1"));
        registry->setUnpairBegins(c.withDevice, c.withoutDevice);
        // The registry has an active device in every case; passing null shows that the argument
        // decides which flag applies.
        auto error = unpair(*registry, c.giveDevice ? registry->getActivePairedDevice() : nullptr, false);
        EXPECT_EQ(error == nullptr, c.began);
        if (error) {
            EXPECT_EQ(error->domain(), KRPairedDeviceRegistry::kErrorDomain);
            EXPECT_EQ(error->code(), KRPairedDeviceRegistry::kErrorUnpairDidNotBegin);
        }
        auto requests = registry->requests();
        // No polling is needed, because the request is journalled before the answer is given.
        ASSERT_EQ(requests.size(), 1u);
        auto request = requests[0].ifDictionary();
        EXPECT_EQ(request->get("began")->boolValue(), c.began);
        EXPECT_EQ(request->get("device")->isNull(), !c.giveDevice);
    }
}

TEST(KRPairedDeviceRegistry, EraseRemovesUserDataWithoutFollowingLinksAndClearsThePairing)
{
    core::TemporaryWatchRoot root;
    namespace fs = std::filesystem;
    // User data, a link inside it that points at a system folder, and system data that must stay.
    core::WatchFileSystem::writeFileAtomically("/var/mobile/Library/Preferences/com.tamber.kelo.json", "{}");
    core::WatchFileSystem::writeFileAtomically("/var/mobile/Media/photo.jpg", "jpeg");
    core::WatchFileSystem::writeFileAtomically("/var/root/Library/Preferences/system.json", "{}");
    core::WatchFileSystem::writeFileAtomically("/var/log/keep.log", "kept");
    // Made after the writes above because the link's parent folder must already exist on the host.
    fs::create_directory_symlink(root.hostPath() + "/var/log", *core::WatchPath::hostPath("/var/mobile/logs"));

    auto registry = KRPairedDeviceRegistry::create(std::make_shared<KRDevice>("Phone", "A1"));
    EXPECT_EQ(unpair(*registry, registry->getActivePairedDevice(), true), nullptr);
    // The erase record is the last file the unpairing writes, so once it is there the pairing has
    // been cleared and the removals have been tried.
    auto record = waitForEraseRecord();
    ASSERT_TRUE(record);
    const core::Dictionary* erased = record->ifDictionary();
    ASSERT_NE(erased, nullptr);
    EXPECT_EQ(erased->get("unpairedDevice")->stringValue(), "A1");
    // One entry for each path in userDataPaths().
    EXPECT_EQ(erased->get("removed")->ifArray()->size(), 2u);
    EXPECT_TRUE(erased->get("failures")->ifArray()->empty());
    EXPECT_FALSE(core::WatchFileSystem::exists("/var/mobile"));
    EXPECT_FALSE(core::WatchFileSystem::exists("/var/root/Library/Preferences"));
    // The link went with /var/mobile, while the file in the folder it pointed to is still there.
    EXPECT_EQ(core::WatchFileSystem::readFile("/var/log/keep.log"), "kept");
    EXPECT_EQ(registry->getActivePairedDevice(), nullptr);

    // Another process (or a restart) finds the pairing cleared.
    auto profile = core::DeviceProfile::fromJson(R"({"pairing": {"activeDevice": {"name": "Phone", "pairingID": "A1"}}})",
                                                 "d.json", nullptr);
    // The profile still names A1, but the record on disk holds null and wins.
    EXPECT_EQ(KRPairedDeviceRegistry::fromProfile(*profile, nullptr)->getActivePairedDevice(), nullptr);
    auto journal = core::Json::parse(*core::WatchFileSystem::readFile(KRPairedDeviceRegistry::kRequestJournalPath), nullptr);
    EXPECT_EQ(journal.ifArray()->size(), 1u);
}

// The answer is also success here; only the obliterate flag differs from the erase test.
TEST(KRPairedDeviceRegistry, UnpairingWithoutObliterateKeepsTheData)
{
    core::TemporaryWatchRoot root;
    core::WatchFileSystem::writeFileAtomically("/var/mobile/Media/photo.jpg", "jpeg");
    auto registry = KRPairedDeviceRegistry::create(std::make_shared<KRDevice>("Phone", "A1"));
    EXPECT_EQ(unpair(*registry, registry->getActivePairedDevice(), false), nullptr);
    // The pairing record is written after the answer; a fresh load sees it once it is there.
    for (int i = 0; i < 400 && !core::WatchFileSystem::exists(KRPairedDeviceRegistry::kPairingRecordPath); ++i)
        core::Semaphore::create()->wait(core::Deadline::after(0.005));
    // The pairing is cleared before the point where an erase would start, and with the flag false
    // none is started.
    EXPECT_TRUE(core::WatchFileSystem::exists("/var/mobile/Media/photo.jpg"));
    EXPECT_FALSE(core::WatchFileSystem::exists(KRPairedDeviceRegistry::kEraseRecordPath));
}
