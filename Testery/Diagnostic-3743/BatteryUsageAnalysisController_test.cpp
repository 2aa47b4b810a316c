/*
 * Runs the power-usage history check against a simulated watch and a fake history service, then
 * judges it by its status, its result files, the archive's entries, its log lines and the virtual
 * seconds it used. A test first builds the virtual clock, the watch and the service fixture, since
 * the run works against all three, and only then starts the check. Behaviour is varied through
 * service settings, a query hook that acts in the middle of a run, or subclasses that replace one
 * protected step. Where the working folder must be looked at after the run, teardown is switched
 * off and called by hand.
 */
#include <Core/Log.h>
#include <Core/RunLoop.h>
#include <Core/testing/ReadPermissionsEnforced.h>
#include <Core/VirtualClock.h>
#include <Services/Joulary.h>
#include <Testery/Common/testing/DAArchiveListing.h>
#include <Testery/Common/testing/DACheckHarness.h>
#include <Services/testing/Gunzip.h>
#include <Testery/Diagnostic-3743/BatteryUsageAnalysisController.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using services::Joulary;

namespace {

namespace fs = std::filesystem;

// The power-usage history service of the fixture watch.
class History {
public:
    // Offers four archived files of which two end in ".JYSQL.gz", so an archive made from the
    // untouched fixture holds three entries: those two and the compressed current copy.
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
        // The check is given no service object by these tests, so the fixture has to be the shared
        // one before a run starts.
        Joulary::setShared(joulary);
    }
    // Clears the shared service so that the next test or table case starts without this one's
    // files, settings and hooks.
    ~History() { Joulary::setShared(nullptr); }
    std::shared_ptr<Joulary> joulary;
};

using Run = DACheckRun<BatteryUsageAnalysisController>;

// A name that is not in the listing gives the text "<missing>", so a comparison with the expected
// contents fails and shows why, without a separate check for presence.
std::string entryContents(const DAArchiveListing& listing, const std::string& name)
{
    for (const auto& e : listing.entries)
        if (e.name == name)
            return e.contents;
    return "<missing>";
}

// Finds the current copy by the shape of its name, because the part after "ID_" differs from run
// to run. The prefix has 13 characters and the ending 9, so a size above 22 demands at least one
// character between them and also keeps the subtraction below from wrapping.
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
    // Teardown is held back because the working folder is inspected further down and would
    // otherwise be gone.
    auto run = Run::run({}, {}, /*teardown=*/false);
    ASSERT_EQ(run.status(), 0);
    ASSERT_EQ(run.files().size(), 1u);
    const std::string archive = run.files()[0];
    EXPECT_EQ(fs::path(archive).filename().string().rfind("com.tamber.behaviorscan.", 0), 0u);
    // The archive lies directly in the temporary folder, beside the working folder and not in it;
    // that is why it can outlive teardown.
    EXPECT_EQ(fs::path(archive).parent_path(), fs::path(*core::WatchPath::hostPath("/tmp")));

    auto listing = DAArchiveListing::read(archive);
    ASSERT_TRUE(listing.ok);
    ASSERT_EQ(listing.entries.size(), 3u) << "the current copy and the two .JYSQL.gz files";
    std::string current = currentEntry(listing);
    // The current copy is compared after unpacking, while the archived files are compared as they
    // are: they are packed without being compressed again.
    EXPECT_EQ(gunzip(entryContents(listing, current)), "current history\n");
    EXPECT_EQ(entryContents(listing, "JYArchive/2026-12-01.JYSQL.gz"), "gz-one");
    EXPECT_EQ(entryContents(listing, "JYArchive/older/2026-11-01.JYSQL.gz"), "gz-two") << "named below the folder";

    // The copies are gone already; the working folder is private and goes with teardown.
    fs::path working = *core::WatchPath::hostPath(run.controller->workingDirectory());
    EXPECT_EQ(fs::path(run.controller->workingDirectory()).filename().string().rfind(
                  "com.tamber.Testery.Diagnostic-3743.", 0),
              0u);
    struct stat info {};
    ASSERT_EQ(::stat(working.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: owner only, nothing for group
    // or others.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Both the plain current copy and its ".gz" must have been deleted by the end of the run,
    // which leaves just the folder for archived files.
    for (const auto& entry : fs::directory_iterator(working))
        EXPECT_EQ(entry.path().filename(), "archives") << "left behind: " << entry.path();
    run.controller->teardown();
    EXPECT_FALSE(fs::exists(working));
    EXPECT_TRUE(fs::exists(archive)) << "the result archive stays for the host";
}

// The interval follows every attempt, not just a failed one. The copy opens at the first try here,
// and the run still takes 1 x 5 = 5 virtual seconds.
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

// Trouble with the archived files does not fail the check: status stays 0 and the archive holds
// one entry, the current copy. Compare the current copy, whose absence ends the run with an error.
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
    // Clock, watch and service are rebuilt for each case, so that no setting or leftover file
    // carries over to the next one.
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
    // The hook is installed before the controller exists, so it reads this variable later, once
    // the configure callback of the run has filled it. Being weak, it does not keep the controller
    // alive after the run.
    std::weak_ptr<BatteryUsageAnalysisController> check;
    std::string outside = watch.writeFile("/secret/other.JYSQL.gz", "not yours");
    // Once the service has placed its files, odd entries appear beside them.
    history.joulary->setQueryHook([&](const std::string& name) {
        auto controller = check.lock();
        if (name != "Archives" || !controller)
            return;
        fs::path folder = *core::WatchPath::hostPath(controller->archivesDirectory());
        // The folder, the link and the pipe all carry the wanted ending, so a choice by name alone
        // would take them. They must be dropped for not being regular files.
        fs::create_directories(folder / "dir.JYSQL.gz");
        fs::create_symlink(outside, folder / "link.JYSQL.gz");
        // The linked folder holds other.JYSQL.gz, a regular file with a fitting name. Following
        // the link would add it as a further entry and break the comparison below.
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
    // The current copy's name is taken from the listing itself. Were it absent, "<missing>" would
    // stand here and the two lists would differ.
    std::vector<std::string> expected = {"JYArchive/older/2026-11-01.JYSQL.gz", "JYArchive/2026-12-01.JYSQL.gz",
                                         currentEntry(listing)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(fs::exists(outside)) << "teardown removes links, not what they point at";
}

// The service's "SafeLogFile" answer replaced by the test; everything else is the real query.
class Answering : public BatteryUsageAnalysisController {
public:
    // Left empty, the real query runs. When set, it answers in place of the service, so a test
    // that wants a copy to exist must write it itself.
    std::function<std::optional<core::Dictionary>(Answering&, const core::Dictionary&)> safeLogFile;

protected:
    std::optional<core::Dictionary> queryJoulary(const std::string& name, const core::Dictionary& input) override
    {
        if (name == "SafeLogFile" && safeLogFile)
            return safeLogFile(*this, input);
        return BatteryUsageAnalysisController::queryJoulary(name, input);
    }
};

// Each case gives the status and the time spent, which shows how far the run got. A refused path
// (-909) costs 0 seconds because nothing is opened; a copy that cannot be opened costs 10 attempts
// x 5 = 50; a failure after the first successful open costs 5.
TEST(BatteryUsageArchive, FailuresOfTheCurrentCopy)
{
    using Answer = std::function<std::optional<core::Dictionary>(Answering&, const core::Dictionary&)>;
    // Builds the path only when the query is answered, because the working folder gets a new name
    // in each run.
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
             // As text this begins with the working folder, yet the two steps up lead through /tmp
             // to /var/mobile/secret.db. A plain prefix comparison would accept it.
             return core::Dictionary{{"path", inWorking(c, "../../var/mobile/secret.db")}};
         },
         -909, 0},
        {"a copy that never appears",
         [=](Answering& c, const core::Dictionary&) { return core::Dictionary{{"path", inWorking(c, "late.JYSQL")}}; },
         -907, 50},
        {"a folder instead of a file",
         [=](Answering& c, const core::Dictionary&) {
             // A folder lies at a permitted path, so it passes the path check and is turned down
             // at opening instead, through the full ten attempts.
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
             // The target lies inside the working folder and is readable, and the answer is still
             // refused: what counts is that the path is a link, not where it leads.
             std::string p = inWorking(c, "link.JYSQL");
             core::WatchFileSystem::writeFileAtomically(inWorking(c, "real.JYSQL"), "history");
             fs::create_symlink("real.JYSQL", *core::WatchPath::hostPath(c.workingDirectory()) + "/link.JYSQL");
             return core::Dictionary{{"path", p}};
         },
         -909, 0},
        {"the compressed file cannot be written",
         [](Answering&, const core::Dictionary& input) {
             // The query's input names the path where the copy is wanted. The copy is written
             // there properly, and a folder is put at the same path plus ".gz", where the
             // compressed file would have to go.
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
        // Has to exist before the run, as the attempts are counted from the lines logged during
        // it.
        core::LogCapture capture;
        double before = time.monotonic();
        auto run = DACheckRun<Answering>::run({}, [&](Answering& check) { check.safeLogFile = c.answer; });
        EXPECT_EQ(run.status(), c.status) << c.name;
        EXPECT_TRUE(run.files().empty()) << c.name;
        EXPECT_DOUBLE_EQ(time.monotonic() - before, c.waited) << c.name;
        EXPECT_EQ(history.joulary->queryCount("Archives"), 0) << c.name << ": no archived file without the current one";
        if (c.status == -907) {
            // The elapsed time alone could also come from fewer, longer waits, so the attempts are
            // counted from their log line, which must match exactly.
            size_t attempts = 0;
            for (const auto& text : capture.texts())
                attempts += text == "[Archive] Attempting to open file for reading.";
            EXPECT_EQ(attempts, 10u) << c.name;
        }
    }
}

// The service may choose another place than the one asked for, as long as it is inside the working
// folder. The entry takes just the file's name plus ".gz": copy/current.JYSQL becomes
// JYArchive/current.JYSQL.gz, without the "copy" folder.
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
        // With a plain file in place of the temporary folder, no working folder can be made
        // beneath it.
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
        // The name has the prefix of a working folder and no run holds a lock on it, which is what
        // lets the sweep remove it.
        std::string leftover = "/tmp/com.tamber.Testery.Diagnostic-3743.OLDRUN01";
        watch.writeFile(leftover + "/archives/stale.JYSQL.gz", "stale");
        auto run = Run::run();
        EXPECT_EQ(run.status(), 0);
        EXPECT_FALSE(core::WatchFileSystem::exists(leftover)) << "an earlier run's folder is removed first";
        auto listing = DAArchiveListing::read(run.files().at(0));
        EXPECT_EQ(listing.entries.size(), 3u) << "nothing of the earlier run is packed";
    }
}

// A cancelled run ends with no status at all, which is different from 0 or an error code. The
// first block cancels before the service is asked for the current copy, the second during that
// query.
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
        // An archive could have been written without being reported as a result, so the temporary
        // folder itself is searched for the archive's name prefix.
        auto tmp = core::WatchFileSystem::listDirectory("/tmp");
        ASSERT_TRUE(tmp);
        for (const auto& name : *tmp)
            EXPECT_NE(name.rfind("com.tamber.behaviorscan.", 0), 0u) << "no archive was written";
    }
}

// The answer contains no step upwards and starts with the working folder, so only looking at the
// folders on the way reveals the link. Teardown then has to remove the link "sub" itself without
// descending into the folder behind it.
TEST(BatteryUsageArchive, ALinkPlantedInTheWorkingFolderLeadsNothingOutOfItNorDeletesIt)
{
    core::VirtualTime time;
    DACheckWatch watch;
    History history;
    std::string secret = watch.writeFile("/var/mobile/Library/secret.db", "the wearer's data");
    auto run = DACheckRun<Answering>::run({}, [](Answering& check) {
        check.safeLogFile = [](Answering& c, const core::Dictionary&) {
            // A folder link inside the working folder to another folder of the watch: as text the answer lies
            // inside the working folder.
            fs::create_directory_symlink(*core::WatchPath::hostPath("/var/mobile/Library"),
                                         *core::WatchPath::hostPath(c.workingDirectory()) + "/sub");
            return core::Dictionary{{"path", c.workingDirectory() + "/sub/secret.db"}};
        };
    });
    EXPECT_EQ(run.status(), -909);
    EXPECT_TRUE(run.files().empty());
    ASSERT_TRUE(fs::exists(secret)) << "what the link leads to is never removed";
    EXPECT_EQ(*core::WatchFileSystem::readFile("/var/mobile/Library/secret.db"), "the wearer's data");
}

// Both files are called history.JYSQL.gz, so entries named by file name alone would collide. The
// month folder in the entry name keeps them apart; the third entry is the current copy.
TEST(BatteryUsageArchive, SameNamesInDifferentMonthsAreBothKept)
{
    core::VirtualTime time;
    DACheckWatch watch;
    History history;
    history.joulary->setArchives(std::vector<Joulary::ArchiveFile>{
        {"2026-11/history.JYSQL.gz", "november"},
        {"2026-12/history.JYSQL.gz", "december"},
    });
    auto run = Run::run();
    ASSERT_EQ(run.status(), 0);
    auto listing = DAArchiveListing::read(run.files().at(0));
    EXPECT_EQ(entryContents(listing, "JYArchive/2026-11/history.JYSQL.gz"), "november");
    EXPECT_EQ(entryContents(listing, "JYArchive/2026-12/history.JYSQL.gz"), "december");
    EXPECT_EQ(listing.entries.size(), 3u);
}

// The locked item sits in "b-locked", between "a" and "c" in name order, so the file in "c" is
// reached only if the walk continues after the failure.
TEST(BatteryUsageArchive, WhatCannotBeReadFailsTheCheckAndTheWalkGoesOn)
{
    struct Case {
        const char* name;
        const char* locked;   // below the archives folder, made mode 000
    };
    const Case cases[] = {
        {"an unreadable folder", "b-locked"},
        {"an unreadable file", "b-locked/2026-11.JYSQL.gz"},
    };
    for (const auto& c : cases) {
        core::VirtualTime time;
        DACheckWatch watch;
        History history;
        // Empties the service's own list, so that the files written by the hook are the only
        // archived ones.
        history.joulary->setArchives(std::vector<Joulary::ArchiveFile>{});
        std::weak_ptr<BatteryUsageAnalysisController> check;
        history.joulary->setQueryHook([&](const std::string& name) {
            auto controller = check.lock();
            if (!controller || name != "Archives")
                return;
            fs::path folder = *core::WatchPath::hostPath(controller->archivesDirectory());
            for (const char* file : {"a/2026-10.JYSQL.gz", "b-locked/2026-11.JYSQL.gz", "c/2026-12.JYSQL.gz"}) {
                fs::create_directories((folder / file).parent_path());
                std::ofstream(folder / file) << file;
            }
            // Permissions are taken away last, since nothing could be written into a folder that
            // is already locked.
            fs::permissions(folder / c.locked, fs::perms::none);
        });
        core::LogCapture capture;
        // Declared outside the block below so that the result outlives the permission guard; the
        // optional lets it be filled inside.
        std::optional<DACheckRun<BatteryUsageAnalysisController>> run;
        {
            // Mode 000 does not stop a process running as root, so the run takes place under this
            // guard, which ends with the block.
            core::testing::ReadPermissionsEnforced enforced;
            run = Run::run({}, [&](BatteryUsageAnalysisController& controller) {
                check = std::static_pointer_cast<BatteryUsageAnalysisController>(controller.shared_from_this());
            }, /*teardown=*/false);
        }
        EXPECT_EQ(run->status(), -2005) << c.name << ": the status of a file the archive could not take";
        EXPECT_TRUE(run->files().empty()) << c.name;
        auto texts = capture.texts();
        bool walkedOn = std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
            return t.find("Adding joulary archive file") != std::string::npos && t.find("2026-12.JYSQL.gz") != std::string::npos;
        });
        EXPECT_TRUE(walkedOn) << c.name << ": the folder after the unreadable one was still walked";
        // The completion line concerns the walk, not the packing. An unreadable folder spoils the
        // walk, so the line is absent; an unreadable file is still listed by the walk and fails
        // later in the archive, so the line appears once. The conversion to std::string makes this
        // a comparison of text, not of pointers.
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "[Joulary] Gathering archived joularys completed successfully"),
                  c.locked == std::string("b-locked") ? 0 : 1)
            << c.name;
        // Access is given back before teardown, which must be able to enter the folder to delete
        // what is in it.
        fs::permissions(fs::path(*core::WatchPath::hostPath(run->controller->archivesDirectory())) / c.locked,
                        fs::perms::owner_all, fs::perm_options::add);
        run->controller->teardown();
    }
}

// The compression replaced by the test.
class FailingCompression : public BatteryUsageAnalysisController {
protected:
    // A result other than 0 counts as failure; both descriptors are left untouched.
    int compressFile(int, int) override { return 1; }
};

// The copy and the compressed file can both be opened here, so the failure comes from the
// compression step alone. It ends the run before the archived files are asked for.
TEST(BatteryUsageArchive, ACompressionFailureIs904)
{
    core::VirtualTime time;
    DACheckWatch watch;
    History history;
    auto run = DACheckRun<FailingCompression>::run();
    EXPECT_EQ(run.status(), -904);
    EXPECT_TRUE(run.files().empty());
    EXPECT_EQ(history.joulary->queryCount("Archives"), 0);
}

// The first controller is never started: making its directories is enough to take the lock, and it
// stays held until teardown. The second run's sweep meets a folder with the right prefix and must
// pass over it because of that lock.
TEST(BatteryUsageArchive, ALiveRunsFolderIsNotSweptByAnother)
{
    core::VirtualTime time;
    DACheckWatch watch;
    History history;
    auto first = std::make_shared<BatteryUsageAnalysisController>();
    first->setupWithInputs(nullptr, nullptr);
    ASSERT_TRUE(first->createWorkingDirectories());
    const std::string live = first->workingDirectory();
    watch.writeFile(live + "/archives/in-use.JYSQL.gz", "in use");

    auto second = Run::run();
    EXPECT_EQ(second.status(), 0);
    EXPECT_TRUE(core::WatchFileSystem::exists(live + "/archives/in-use.JYSQL.gz")) << "the live run keeps its folder";

    // Teardown removes the folder of its own run, and a later run still succeeds afterwards.
    first->teardown();
    EXPECT_FALSE(core::WatchFileSystem::exists(live));
    auto third = Run::run();
    EXPECT_EQ(third.status(), 0);
}

// The first attempt is at 0 seconds and the second at 5; the cancel at 7 falls into the second
// wait, which would have lasted until 10. So two attempts are logged and the run ends at about 7
// seconds.
TEST(BatteryUsageArchive, ACancelDuringTheRetriesEndsTheWaitAtOnce)
{
    core::VirtualTime time;
    DACheckWatch watch;
    History history;
    core::LogCapture capture;
    double before = time.monotonic();
    // Remembered from inside the run, because the folder's name is needed after the controller has
    // been torn down.
    std::string working;
    auto run = DACheckRun<Answering>::run({}, [&](Answering& check) {
        check.safeLogFile = [&](Answering& c, const core::Dictionary&) {
            working = c.workingDirectory();
            // The timer holds the controller weakly, so a callback that is still pending does not
            // prolong its life.
            std::weak_ptr<Answering> weak = std::static_pointer_cast<Answering>(c.shared_from_this());
            core::RunLoop::current()->performAfter(7, [weak] {
                if (auto cancelled = weak.lock())
                    cancelled->vk_cancel();
            });
            return core::Dictionary{{"path", c.workingDirectory() + "/never.JYSQL"}};
        };
    });
    double waited = time.monotonic() - before;
    // The bounds leave a little room around 7 for the way the run loop advances the clock, and
    // still exclude both 5 and 10.
    EXPECT_GE(waited, 6.999);
    EXPECT_LT(waited, 7.1) << "the wait ends with the cancel, not after its interval or all ten";
    EXPECT_EQ(run.status(), std::nullopt);
    EXPECT_TRUE(run.files().empty());
    auto texts = capture.texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "[Archive] Attempting to open file for reading."), 2);
    EXPECT_FALSE(core::WatchFileSystem::exists(working)) << "teardown ran";
}
