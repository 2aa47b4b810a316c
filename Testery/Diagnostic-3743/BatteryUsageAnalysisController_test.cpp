#include <Core/Log.h>
#include <Core/VirtualClock.h>
#include <Services/Joulary.h>
#include <Testery/Common/testing/DAArchiveListing.h>
#include <Testery/Common/testing/DACheckHarness.h>
#include <Services/testing/Gunzip.h>
#include <Testery/Diagnostic-3743/BatteryUsageAnalysisController.h>
#include <filesystem>
#include <sys/stat.h>

using services::Joulary;

namespace {

namespace fs = std::filesystem;

// The power-usage history service of the fixture watch.
class History {
public:
    History()
    {
        joulary = Joulary::create();
        joulary->setCurrentLog(std::string("current history\n"));
        joulary->setArchives(std::vector<Joulary::ArchiveFile>{
            {"2026-12-01.JYSQL.gz", "gz-one"},
            {"older/2026-11-01.JYSQL.gz", "gz-two"},
            {"notes.JYSQL", "plain"},
            {"older/readme.txt", "text"},
        });
        Joulary::setShared(joulary);
    }
    ~History() { Joulary::setShared(nullptr); }
    std::shared_ptr<Joulary> joulary;
};

using Run = DACheckRun<BatteryUsageAnalysisController>;

std::string entryContents(const DAArchiveListing& listing, const std::string& name)
{
    for (const auto& e : listing.entries)
        if (e.name == name)
            return e.contents;
    return "<missing>";
}

std::string currentEntry(const DAArchiveListing& listing)
{
    for (const auto& e : listing.entries)
        if (e.name.rfind("JYArchive/ID_", 0) == 0 && e.name.size() > 22 &&
            e.name.compare(e.name.size() - 9, 9, ".JYSQL.gz") == 0)
            return e.name;
    return "<missing>";
}

}

TEST(BatteryUsageArchive, PacksTheCompressedCurrentCopyWithTheArchivedFiles)
{
    core::VirtualTime time;
    DACheckWatch watch;
    History history;
    auto run = Run::run({}, {}, /*teardown=*/false);
    ASSERT_EQ(run.status(), 0);
    ASSERT_EQ(run.files().size(), 1u);
    const std::string archive = run.files()[0];
    EXPECT_EQ(fs::path(archive).filename().string().rfind("com.tamber.behaviorscan.", 0), 0u);
    EXPECT_EQ(fs::path(archive).parent_path(), fs::path(*core::WatchPath::hostPath("/tmp")));

    auto listing = DAArchiveListing::read(archive);
    ASSERT_TRUE(listing.ok);
    ASSERT_EQ(listing.entries.size(), 3u) << "the current copy and the two .JYSQL.gz files";
    std::string current = currentEntry(listing);
    EXPECT_EQ(gunzip(entryContents(listing, current)), "current history\n");
    EXPECT_EQ(entryContents(listing, "JYArchive/2026-12-01.JYSQL.gz"), "gz-one");
    EXPECT_EQ(entryContents(listing, "JYArchive/2026-11-01.JYSQL.gz"), "gz-two");

    // The copies are gone already; the working folder is private and goes with teardown.
    fs::path working = *core::WatchPath::hostPath(run.controller->workingDirectory());
    EXPECT_EQ(fs::path(run.controller->workingDirectory()).filename().string().rfind(
                  "com.tamber.Testery.Diagnostic-3743.", 0),
              0u);
    struct stat info {};
    ASSERT_EQ(::stat(working.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    for (const auto& entry : fs::directory_iterator(working))
        EXPECT_EQ(entry.path().filename(), "archives") << "left behind: " << entry.path();
    run.controller->teardown();
    EXPECT_FALSE(fs::exists(working));
    EXPECT_TRUE(fs::exists(archive)) << "the result archive stays for the host";
}

TEST(BatteryUsageArchive, EachSuccessfulOpenStillWaitsItsInterval)
{
    core::VirtualTime time;
    DACheckWatch watch;
    History history;
    double before = time.monotonic();
    auto run = Run::run();
    EXPECT_EQ(run.status(), 0);
    EXPECT_DOUBLE_EQ(time.monotonic() - before, kCurrentLogRetryInterval);
}

TEST(BatteryUsageArchive, ArchivedFilesOnlyWhenTheServiceAnswersTheFolderAskedFor)
{
    struct Case {
        const char* name;
        std::function<void(Joulary&)> setUp;
        size_t entries;
    };
    const Case cases[] = {
        {"another folder", [](Joulary& j) { j.setArchivesAnswerWrongFolder(true); }, 1},
        {"no answer", [](Joulary& j) { j.setArchives(std::nullopt); }, 1},
        {"no archived files", [](Joulary& j) { j.setArchives(std::vector<Joulary::ArchiveFile>{}); }, 1},
    };
    for (const auto& c : cases) {
        core::VirtualTime time;
        DACheckWatch watch;
        History history;
        c.setUp(*history.joulary);
        auto run = Run::run();
        EXPECT_EQ(run.status(), 0) << c.name;
        ASSERT_EQ(run.files().size(), 1u) << c.name;
        auto listing = DAArchiveListing::read(run.files()[0]);
        EXPECT_EQ(listing.entries.size(), c.entries) << c.name;
        EXPECT_NE(currentEntry(listing), "<missing>") << c.name;
    }
}

TEST(BatteryUsageArchive, OnlyRegularFilesNamedJYSQLgzAreCollected)
{
    core::VirtualTime time;
    DACheckWatch watch;
    History history;
    std::weak_ptr<BatteryUsageAnalysisController> check;
    std::string outside = watch.writeFile("/secret/other.JYSQL.gz", "not yours");
    // Once the service has placed its files, odd entries appear beside them.
    history.joulary->setQueryHook([&](const std::string& name) {
        auto controller = check.lock();
        if (name != "Archives" || !controller)
            return;
        fs::path folder = *core::WatchPath::hostPath(controller->archivesDirectory());
        fs::create_directories(folder / "dir.JYSQL.gz");
        fs::create_symlink(outside, folder / "link.JYSQL.gz");
        fs::create_directory_symlink(fs::path(outside).parent_path(), folder / "linked");
        ::mkfifo((folder / "pipe.JYSQL.gz").c_str(), 0600);
    });
    auto run = Run::run({}, [&](BatteryUsageAnalysisController& c) {
        check = std::static_pointer_cast<BatteryUsageAnalysisController>(c.shared_from_this());
    });
    EXPECT_EQ(run.status(), 0);
    ASSERT_EQ(run.files().size(), 1u);
    auto listing = DAArchiveListing::read(run.files()[0]);
    std::vector<std::string> names = listing.names();
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = {"JYArchive/2026-11-01.JYSQL.gz", "JYArchive/2026-12-01.JYSQL.gz",
                                         currentEntry(listing)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(fs::exists(outside)) << "teardown removes links, not what they point at";
}

// The service's "SafeLogFile" answer replaced by the test; everything else is the real query.
class Answering : public BatteryUsageAnalysisController {
public:
    std::function<std::optional<core::Dictionary>(Answering&, const core::Dictionary&)> safeLogFile;

protected:
    std::optional<core::Dictionary> queryJoulary(const std::string& name, const core::Dictionary& input) override
    {
        if (name == "SafeLogFile" && safeLogFile)
            return safeLogFile(*this, input);
        return BatteryUsageAnalysisController::queryJoulary(name, input);
    }
};

TEST(BatteryUsageArchive, FailuresOfTheCurrentCopy)
{
    using Answer = std::function<std::optional<core::Dictionary>(Answering&, const core::Dictionary&)>;
    auto inWorking = [](Answering& c, const std::string& name) { return c.workingDirectory() + "/" + name; };
    struct Case {
        const char* name;
        Answer answer;
        int64_t status;
        double waited;   // seconds of virtual time
    };
    const Case cases[] = {
        {"no path", [](Answering&, const core::Dictionary&) { return core::Dictionary{}; }, -909, 0},
        {"no answer", [](Answering&, const core::Dictionary&) { return std::optional<core::Dictionary>(); }, -909, 0},
        {"a path that is not text", [](Answering&, const core::Dictionary&) { return core::Dictionary{{"path", 5}}; },
         -909, 0},
        {"a path outside the working folder",
         [](Answering&, const core::Dictionary&) { return core::Dictionary{{"path", "/var/mobile/secret.db"}}; }, -909,
         0},
        {"a path that climbs out",
         [=](Answering& c, const core::Dictionary&) {
             return core::Dictionary{{"path", inWorking(c, "../../var/mobile/secret.db")}};
         },
         -909, 0},
        {"a copy that never appears",
         [=](Answering& c, const core::Dictionary&) { return core::Dictionary{{"path", inWorking(c, "late.JYSQL")}}; },
         -907, 50},
        {"a folder instead of a file",
         [=](Answering& c, const core::Dictionary&) {
             std::string p = inWorking(c, "dir.JYSQL");
             core::WatchFileSystem::makeDirectories(p);
             return core::Dictionary{{"path", p}};
         },
         -907, 50},
        {"a link out of the watch",
         [=](Answering& c, const core::Dictionary&) {
             std::string p = inWorking(c, "link.JYSQL");
             fs::create_symlink("/etc/hostname", *core::WatchPath::hostPath(c.workingDirectory()) + "/link.JYSQL");
             return core::Dictionary{{"path", p}};
         },
         -909, 0},
        {"a link to a file beside it",
         [=](Answering& c, const core::Dictionary&) {
             std::string p = inWorking(c, "link.JYSQL");
             core::WatchFileSystem::writeFileAtomically(inWorking(c, "real.JYSQL"), "history");
             fs::create_symlink("real.JYSQL", *core::WatchPath::hostPath(c.workingDirectory()) + "/link.JYSQL");
             return core::Dictionary{{"path", p}};
         },
         -907, 50},
        {"the compressed file cannot be written",
         [](Answering&, const core::Dictionary& input) {
             std::string p = *input.get("path")->ifString();
             core::WatchFileSystem::writeFileAtomically(p, "history");
             core::WatchFileSystem::makeDirectories(p + ".gz");
             return core::Dictionary{{"path", p}};
         },
         -906, 5},
    };
    for (const auto& c : cases) {
        core::VirtualTime time;
        DACheckWatch watch;
        History history;
        core::LogCapture capture;
        double before = time.monotonic();
        auto run = DACheckRun<Answering>::run({}, [&](Answering& check) { check.safeLogFile = c.answer; });
        EXPECT_EQ(run.status(), c.status) << c.name;
        EXPECT_TRUE(run.files().empty()) << c.name;
        EXPECT_DOUBLE_EQ(time.monotonic() - before, c.waited) << c.name;
        EXPECT_EQ(history.joulary->queryCount("Archives"), 0) << c.name << ": no archived file without the current one";
        if (c.status == -907) {
            size_t attempts = 0;
            for (const auto& text : capture.texts())
                attempts += text == "[Archive] Attempting to open file for reading.";
            EXPECT_EQ(attempts, 10u) << c.name;
        }
    }
}

TEST(BatteryUsageArchive, AServiceThatPlacesItsCopyElsewhereInTheWorkingFolderIsAccepted)
{
    core::VirtualTime time;
    DACheckWatch watch;
    History history;
    auto run = DACheckRun<Answering>::run({}, [](Answering& check) {
        check.safeLogFile = [](Answering& c, const core::Dictionary&) {
            std::string p = c.workingDirectory() + "/copy/current.JYSQL";
            core::WatchFileSystem::writeFileAtomically(p, "moved copy");
            return core::Dictionary{{"path", p}};
        };
    });
    EXPECT_EQ(run.status(), 0);
    ASSERT_EQ(run.files().size(), 1u);
    auto listing = DAArchiveListing::read(run.files()[0]);
    EXPECT_EQ(gunzip(entryContents(listing, "JYArchive/current.JYSQL.gz")), "moved copy");
}

TEST(BatteryUsageArchive, WorkingDirectoryFailureAndLeftovers)
{
    core::VirtualTime time;
    {
        DACheckWatch watch;
        History history;
        core::WatchFileSystem::removeTree("/tmp");
        watch.writeFile("/tmp", "a file where the temporary folder should be");
        core::LogCapture capture;
        auto run = Run::run();
        EXPECT_EQ(run.status(), -908);
        bool onCategoryZero = false;
        for (const auto& e : capture.entries())
            onCategoryZero |= e.category == 0 && e.text == "[ERROR] Failed to create temporary directories.";
        EXPECT_TRUE(onCategoryZero);
    }
    {
        DACheckWatch watch;
        History history;
        std::string leftover = "/tmp/com.tamber.Testery.Diagnostic-3743.OLDRUN01";
        watch.writeFile(leftover + "/archives/stale.JYSQL.gz", "stale");
        auto run = Run::run();
        EXPECT_EQ(run.status(), 0);
        EXPECT_FALSE(core::WatchFileSystem::exists(leftover)) << "an earlier run's folder is removed first";
        auto listing = DAArchiveListing::read(run.files().at(0));
        EXPECT_EQ(listing.entries.size(), 3u) << "nothing of the earlier run is packed";
    }
}

TEST(BatteryUsageArchive, CancellationStoresNothing)
{
    core::VirtualTime time;
    {
        DACheckWatch watch;
        History history;
        auto run = Run::run({}, [](BatteryUsageAnalysisController& c) { c.vk_cancel(); });
        EXPECT_EQ(run.status(), std::nullopt);
        EXPECT_EQ(history.joulary->queryCount("SafeLogFile"), 0);
    }
    {
        DACheckWatch watch;
        History history;
        std::weak_ptr<BatteryUsageAnalysisController> check;
        history.joulary->setQueryHook([&](const std::string& name) {
            if (auto c = check.lock(); c && name == "SafeLogFile")
                c->vk_cancel();   // cancelled while the current copy is being made
        });
        auto run = Run::run({}, [&](BatteryUsageAnalysisController& c) {
            check = std::static_pointer_cast<BatteryUsageAnalysisController>(c.shared_from_this());
        });
        EXPECT_EQ(run.status(), std::nullopt);
        EXPECT_TRUE(run.files().empty());
        EXPECT_EQ(history.joulary->queryCount("Archives"), 0) << "stops before the archived files";
        auto tmp = core::WatchFileSystem::listDirectory("/tmp");
        ASSERT_TRUE(tmp);
        for (const auto& name : *tmp)
            EXPECT_NE(name.rfind("com.tamber.behaviorscan.", 0), 0u) << "no archive was written";
    }
}
