/*
 * Runs Preferences against real files beneath a temporary watch root. Objects built by the public
 * constructor bypass the registry, so two of them can hold separate copies of one domain; one test
 * forks a real second process. Results are checked through the object and by parsing the file
 * itself. Later tests cover failed writes, damaged contents, concurrent writers and links leading
 * out of the root.
 */
#include <Core/Json.h>
#include <Core/Log.h>
#include <Core/Preferences.h>
#include <Core/TemporaryWatchRoot.h>
#include <Core/TempFiles.h>
#include <Core/WatchFileOpener.h>
#include <Core/WatchFileSystem.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace core;

namespace {

constexpr const char* kDomain = "com.tamber.Diagnostics";
constexpr const char* kFile = "/var/mobile/Library/Preferences/com.tamber.Diagnostics.json";

// googletest builds a fresh fixture for each test, so each gets its own root member.
class PreferencesTest : public ::testing::Test {
protected:
    // A second, independent view of the domain, as another process would have.
    std::unique_ptr<Preferences> otherProcess() { return std::make_unique<Preferences>(kDomain, kFile); }
    // A missing file and one that is not a dictionary both give an empty dictionary, so a match
    // with expected keys also proves the file parses.
    Dictionary onDisk()
    {
        auto text = WatchFileSystem::readFile(kFile);
        if (!text)
            return {};
        ErrorPtr error;
        Value v = Json::parse(*text, &error);
        return v.ifDictionary() ? *v.ifDictionary() : Dictionary();
    }

    TemporaryWatchRoot root;
};

}

TEST_F(PreferencesTest, ValuesSurviveSynchronize)
{
    auto prefs = Preferences::forDomain(kDomain);
    ASSERT_TRUE(prefs);
    EXPECT_EQ(Preferences::forDomain(kDomain), prefs);   // one object per domain while held
    bool exists = true;
    EXPECT_TRUE(prefs->value("MinimumFreeUserSpace", &exists).isNull());
    EXPECT_FALSE(exists);

    prefs->setValue("MinimumFreeUserSpace", 2097152);
    prefs->setValue("Test4154Debugging", true);
    EXPECT_EQ(prefs->value("MinimumFreeUserSpace", &exists), Value(2097152));   // seen before synchronizing
    EXPECT_TRUE(exists);
    EXPECT_FALSE(WatchFileSystem::exists(kFile));
    ASSERT_TRUE(prefs->synchronize());
    EXPECT_EQ(onDisk(), (Dictionary{{"MinimumFreeUserSpace", 2097152}, {"Test4154Debugging", true}}));

    // The key is already in the file, so the merge has to take it out, not merely skip it.
    prefs->removeValue("Test4154Debugging");
    ASSERT_TRUE(prefs->synchronize());
    EXPECT_EQ(onDisk(), (Dictionary{{"MinimumFreeUserSpace", 2097152}}));
    EXPECT_FALSE(otherProcess()->find("Test4154Debugging"));
}

// The inner scope drops the last holder; the destructor then writes the waiting value.
TEST_F(PreferencesTest, UnsynchronizedWritesAreFlushedWhenTheDomainIsLetGo)
{
    {
        auto prefs = Preferences::forDomain(kDomain);
        prefs->setValue("SetupLastExit", "2026-12-21T10:35:51Z");
    }
    EXPECT_EQ(otherProcess()->value("SetupLastExit"), Value("2026-12-21T10:35:51Z"));
}

TEST_F(PreferencesTest, TypedReadsAndTheirValidFlag)
{
    struct Case {
        Value stored;
        bool boolValid, boolResult;
        bool intValid;
        int64_t intResult;
    };
    // A stored number is valid for both reads, with 2.9 cut to 2. Text follows separate rules:
    // 2097152 is an integer but no boolean, YES the reverse, and 1 is both. The null value is set
    // yet valid as neither.
    const Case cases[] = {
        {true, true, true, true, 1},
        {false, true, false, true, 0},
        {Value(0), true, false, true, 0},
        {Value(7), true, true, true, 7},
        {Value(2.9), true, true, true, 2},
        {"2097152", false, false, true, 2097152},
        {"+12", false, false, true, 12},
        {"-5", false, false, true, -5},
        {"12abc", false, false, false, 0},
        {"", false, false, false, 0},
        {"YES", true, true, false, 0},
        {"false", true, false, false, 0},
        {"1", true, true, true, 1},
        {Value(Array{1}), false, false, false, 0},
        {Value(), false, false, false, 0},
    };
    Preferences prefs(kDomain, kFile);
    for (const auto& c : cases) {
        prefs.setValue("key", c.stored);
        // Starts as the opposite of the expected flag, so a read that never writes it is noticed.
        bool valid = !c.boolValid;
        EXPECT_EQ(prefs.boolValue("key", &valid), c.boolResult) << c.stored.description();
        EXPECT_EQ(valid, c.boolValid) << c.stored.description();
        valid = !c.intValid;
        EXPECT_EQ(prefs.integerValue("key", &valid), c.intResult) << c.stored.description();
        EXPECT_EQ(valid, c.intValid) << c.stored.description();
    }
    bool valid = true;
    EXPECT_FALSE(prefs.boolValue("missing", &valid));
    EXPECT_FALSE(valid);
}

TEST_F(PreferencesTest, DomainNamesCannotNameOtherFiles)
{
    for (const char* bad : {"", "../escape", "a/b", ".hidden", "com..tamber", "com.tamber/../../x", "name with space",
                            "tab\tname"}) {
        ErrorPtr error;
        EXPECT_FALSE(Preferences::forDomain(bad, &error)) << bad;
        EXPECT_TRUE(error) << bad;
    }
    // The explicit length of 12 keeps the NUL and the x; a plain C string would end at com.tamber
    // and be valid.
    EXPECT_FALSE(Preferences::forDomain(std::string("com.tamber\0x", 12)));
    for (const char* good : {"com.tamber.Diagnostics", "com.tamber.kelo", "Settings_Glance-2"})
        EXPECT_TRUE(Preferences::forDomain(good)) << good;
}

TEST_F(PreferencesTest, OtherWritersAreSeenOnSynchronizeAndMerged)
{
    Preferences a(kDomain, kFile);
    auto b = otherProcess();
    EXPECT_FALSE(b->find("fromA"));   // b has read the domain while it was empty
    a.setValue("fromA", 1);
    ASSERT_TRUE(a.synchronize());
    EXPECT_FALSE(b->find("fromA"));   // and sees a's write only once it synchronizes
    b->setValue("fromB", 2);
    // b merges into the file as it is now, so it picks up fromA along with writing fromB.
    ASSERT_TRUE(b->synchronize());
    EXPECT_EQ(b->value("fromA"), Value(1));
    EXPECT_FALSE(a.find("fromB"));
    // a has nothing waiting, so this only reads.
    ASSERT_TRUE(a.synchronize());
    EXPECT_EQ(a.value("fromB"), Value(2));
    EXPECT_EQ(onDisk(), (Dictionary{{"fromA", 1}, {"fromB", 2}}));
}

TEST_F(PreferencesTest, AFailedSynchronizeReportsAndKeepsTheChange)
{
    // A plain file where the folder should be makes creating the folder fail.
    ASSERT_TRUE(WatchFileSystem::writeFileAtomically("/var/mobile/Library/Preferences", "not a folder"));
    Preferences prefs(kDomain, kFile);
    prefs.setValue("TheaterModeEnabled", true);
    LogCapture capture;
    ErrorPtr error;
    EXPECT_FALSE(prefs.synchronize(&error));
    ASSERT_TRUE(error);
    EXPECT_TRUE(capture.contains("Cannot synchronize preferences of com.tamber.Diagnostics"));
    // The change is still waiting, so the retry below needs no new setValue.
    EXPECT_EQ(prefs.value("TheaterModeEnabled"), Value(true));

    ASSERT_TRUE(WatchFileSystem::removeTree("/var/mobile/Library/Preferences"));
    EXPECT_TRUE(prefs.synchronize());
    EXPECT_EQ(onDisk(), (Dictionary{{"TheaterModeEnabled", true}}));
}

TEST_F(PreferencesTest, ADamagedFileIsKeptAsideAndDoesNotBlockWrites)
{
    ASSERT_TRUE(WatchFileSystem::writeFileAtomically(kFile, "{ not json"));
    Preferences prefs(kDomain, kFile);
    LogCapture capture;
    EXPECT_FALSE(prefs.find("anything"));
    EXPECT_FALSE(prefs.synchronize());   // nothing to write: reading the damaged file fails
    // A waiting change alters the outcome: the damaged file is moved aside and a new one written.
    prefs.setValue("fresh", "yes");
    EXPECT_TRUE(prefs.synchronize());
    EXPECT_EQ(onDisk(), (Dictionary{{"fresh", "yes"}}));
    EXPECT_EQ(WatchFileSystem::readFile(std::string(kFile) + ".corrupt"), "{ not json");
    EXPECT_TRUE(capture.contains("damaged"));

    ASSERT_TRUE(WatchFileSystem::writeFileAtomically(kFile, "[1, 2]"));   // valid JSON, not a dictionary
    EXPECT_FALSE(prefs.synchronize());
}

TEST_F(PreferencesTest, TwoProcessesWritingOneDomainLoseNothing)
{
    constexpr int kKeys = 150;
    auto writeKeys = [](const char* prefix) {
        Preferences prefs(kDomain, kFile);
        bool ok = true;
        for (int i = 0; i < kKeys; ++i) {
            prefs.setValue(std::string(prefix) + std::to_string(i), i);
            // synchronize stands first so that an earlier failure does not skip later calls.
            ok = prefs.synchronize() && ok;
        }
        return ok;
    };
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // _exit ends the child without running destructors or exit handlers, which could otherwise
    // disturb the root and test state it shares with the parent.
    if (child == 0)
        ::_exit(writeKeys("child.") ? 0 : 1);
    bool parentOk = writeKeys("parent.");
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(parentOk);

    Dictionary all = onDisk();
    // 150 keys from each process; a write that ignored the other's changes would leave fewer.
    EXPECT_EQ(all.size(), static_cast<size_t>(2 * kKeys));
    for (int i = 0; i < kKeys; ++i) {
        EXPECT_EQ(all.get("child." + std::to_string(i)), Value(i)) << i;
        EXPECT_EQ(all.get("parent." + std::to_string(i)), Value(i)) << i;
    }
}

TEST_F(PreferencesTest, ALinkPlantedOutOfTheRootIsNeverWrittenThrough)
{
    // The preferences folder, or a folder on its way, swapped for a link to a folder outside the root; under
    // both resolvers (openat2 and the component walk).
    const char* tmp = std::getenv("TMPDIR");
    auto outside = TempFiles::makeHostDirectory(tmp && *tmp ? tmp : "/tmp", "orrin-outside.XXXXXXXX");
    ASSERT_TRUE(outside);
    ASSERT_EQ(::mkdir((*outside + "/Preferences").c_str(), 0755), 0);
    struct Case {
        const char* name;
        const char* link;     // watch path of the link
        std::string target;
    };
    // In the second case /var/mobile/Library/Preferences resolves through the link to the
    // Preferences folder outside, which is why that folder is made beforehand.
    const Case cases[] = {
        {"the folder itself", "/var/mobile/Library/Preferences", *outside + "/Preferences"},
        {"a folder on the way", "/var/mobile/Library", *outside},
    };
    for (bool walk : {false, true}) {
        WatchFileOpener::setUseComponentWalk(walk);
        for (const auto& c : cases) {
            // Clears the previous round's link; only the folders above the new link are then
            // rebuilt.
            ASSERT_TRUE(WatchFileSystem::removeTree("/var/mobile"));
            const std::string link = c.link;
            ASSERT_TRUE(WatchFileSystem::makeDirectories(link.substr(0, link.rfind('/'))));
            ASSERT_EQ(::symlink(c.target.c_str(), (root.hostPath() + c.link).c_str()), 0) << c.name;
            Preferences prefs(kDomain, kFile);
            // The change stays waiting, so the destructor tries once more at the end of the round,
            // with the link still in place.
            prefs.setValue("TheaterModeEnabled", true);
            EXPECT_FALSE(prefs.synchronize()) << c.name << (walk ? ", walk" : "");
            // rmdir succeeds only on an empty folder, so it proves that neither the file nor its
            // lock file landed there; the folder is then made again for the next round.
            EXPECT_EQ(::rmdir((*outside + "/Preferences").c_str()), 0) << c.name << ": something was written outside";
            ASSERT_EQ(::mkdir((*outside + "/Preferences").c_str(), 0755), 0);
        }
    }
    // The setting is not tied to an object, so it is put back for later tests.
    WatchFileOpener::setUseComponentWalk(false);
    WatchFileSystem::removeHostTree(*outside);
}
