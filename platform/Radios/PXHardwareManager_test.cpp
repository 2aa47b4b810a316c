/*
 * Exercises contactless sessions the way a client reaches them: the manager class is looked up by
 * name in the Proxil library, a session is started, and its handler is awaited. Each case first
 * installs a near-field controller built from a small JSON profile, which decides how the start
 * and the later calls turn out. That controller is shared by the whole process, so the fixture
 * must exist before the lookup and stay in scope until the case is done.
 */
#include <Core/DeviceProfile.h>
#include <Radios/PXHardwareManager.h>
#include <Radios/RuntimeLibrary.h>
#include <Radios/SecureElement.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace radios;

namespace {

constexpr const char* kEcho = "D27600008554657374010101";

// Installs a controller for one scope and clears it again on leaving. The built-in libraries are
// reinstalled after each change of the shared controller, so that lookups by name follow the
// current profile. A load error is stored instead of failing the test, because one case expects
// it.
struct WatchNearField {
    explicit WatchNearField(const std::string& json)
    {
        core::ErrorPtr error;
        auto profile = core::DeviceProfile::fromJson(json, "devices.json", &error);
        EXPECT_NE(profile, nullptr);
        nearField = NearField::fromProfile(*profile, &error);
        loadError = error;
        NearField::setShared(nearField);
        RuntimeLibraryCatalogue::shared().reinstallBuiltIns();
    }
    ~WatchNearField()
    {
        NearField::setShared(nullptr);
        RuntimeLibraryCatalogue::shared().reinstallBuiltIns();
    }
    std::shared_ptr<NearField> nearField;
    core::ErrorPtr loadError;
};

// Waits (with a real safety limit) for the handler of a session start, as the payment check's semaphore does.
struct StartResult {
    std::mutex mutex;
    std::condition_variable cv;
    bool called = false;
    std::shared_ptr<PXContactlessSession> session;
    core::ErrorPtr error;

    PXHardwareManager::SessionHandler handler()
    {
        // The closure holds a plain pointer to this object, so a test must wait for the answer
        // before the result goes out of scope.
        return [this](std::shared_ptr<PXContactlessSession> s, core::ErrorPtr e) {
            std::lock_guard lock(mutex);
            called = true;
            session = std::move(s);
            error = std::move(e);
            // Notifying with the mutex held means wait() cannot return, and let the test destroy
            // cv, before this call has finished.
            cv.notify_all();
        };
    }
    bool wait()
    {
        std::unique_lock lock(mutex);
        // The predicate also covers a handler that ran before the wait began, whose notification
        // would otherwise be missed.
        return cv.wait_for(lock, std::chrono::seconds(20), [&] { return called; });
    }
};

struct Delegate : PXContactlessSessionDelegate {
    // Needs no lock, as the simulate calls run the delegate on the test's own thread.
    std::vector<std::string> calls;
    void contactlessSessionDidDetectField(PXContactlessSession&, bool field) override
    {
        calls.push_back(field ? "field" : "no field");
    }
    void contactlessSessionDidEndUnexpectedly(PXContactlessSession&) override { calls.push_back("ended"); }
    void contactlessSessionDidSelectApplet(PXContactlessSession&, const PXApplet& applet) override
    {
        calls.push_back("selected " + applet.identifier);
    }
};

// Gives null when either the library or the class is not found, which the case with managerClasses
// set to false relies on.
std::shared_ptr<PXHardwareManager> boundManager()
{
    auto library = RuntimeLibrary::open(kProxilLibraryPath);
    auto cls = library ? library->symbol<PXHardwareManagerClass>(kPXHardwareManagerClassName) : nullptr;
    return cls ? cls->sharedHardwareManager() : nullptr;
}

}

TEST(PXHardwareManager, CardEmulationWithTheEchoApplet)
{
    WatchNearField watch(R"({"nearField": {"session": {"applets": ["D27600008554657374010101"]}}})");
    ASSERT_EQ(watch.loadError, nullptr);
    auto manager = boundManager();
    ASSERT_NE(manager, nullptr);
    StartResult result;
    auto controller = manager->startContactlessSession(result.handler());
    ASSERT_TRUE(result.wait());
    ASSERT_NE(result.session, nullptr);
    EXPECT_EQ(result.error, nullptr);
    // Both pointers name one object, which is why ending it through controller below also stops
    // the emulation seen through result.session.
    EXPECT_EQ(result.session, controller);

    // The session keeps a weak pointer, so this local variable is what keeps the delegate alive.
    auto delegate = std::make_shared<Delegate>();
    result.session->setDelegate(delegate);
    EXPECT_EQ(result.session->appletWithIdentifier("A000000003"), nullptr);
    auto echo = result.session->appletWithIdentifier(kEcho);
    ASSERT_NE(echo, nullptr);
    EXPECT_FALSE(result.session->startCardEmulation()) << "no active applet yet";
    EXPECT_TRUE(result.session->setActiveApplet(echo));
    EXPECT_TRUE(result.session->startCardEmulation());
    result.session->simulateFieldDetected(true);
    result.session->simulateAppletSelected(kEcho);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"field", std::string("selected ") + kEcho}));
    controller->endSession();
    EXPECT_FALSE(result.session->isEmulatingCard());
    result.session->simulateUnexpectedEnd();
    EXPECT_EQ(delegate->calls.size(), 2u) << "an ended session reports nothing more";
}

TEST(PXHardwareManager, SessionsThatFail)
{
    {
        WatchNearField watch(R"({"nearField": {"session": {"start": "fails"}}})");
        StartResult result;
        boundManager()->startContactlessSession(result.handler());
        ASSERT_TRUE(result.wait());
        EXPECT_EQ(result.session, nullptr);
        ASSERT_NE(result.error, nullptr);
    }
    {
        WatchNearField watch(R"({"nearField": {"session": {"applets": ["D27600008554657374010101"],
                                                           "refusesCardEmulation": true}}})");
        StartResult result;
        boundManager()->startContactlessSession(result.handler());
        ASSERT_TRUE(result.wait());
        ASSERT_NE(result.session, nullptr);
        // With an applet active and the session not ended, the refusal that follows can come only
        // from refusesCardEmulation.
        EXPECT_TRUE(result.session->setActiveApplet(result.session->appletWithIdentifier(kEcho)));
        EXPECT_FALSE(result.session->startCardEmulation());
    }
    {
        WatchNearField watch(R"({"nearField": {"session": {"start": "neverAnswers"}}})");
        StartResult result;
        EXPECT_NE(boundManager()->startContactlessSession(result.handler()), nullptr);
        // Nothing was queued for this outcome, so the flag can be read without waiting or locking.
        EXPECT_FALSE(result.called);
    }
    {
        WatchNearField watch(R"({"nearField": {"managerClasses": false}})");
        EXPECT_EQ(boundManager(), nullptr);
    }
}

TEST(PXHardwareManager, RegistrationInfoAndProfileErrors)
{
    {
        WatchNearField watch(R"({"nearField": {"registrationInfo": {"seId": "04A1B2"}}})");
        auto library = RuntimeLibrary::open(kProxilLibraryPath);
        auto cls = library->symbol<PXRemoteAdminManagerClass>(kPXRemoteAdminManagerClassName);
        ASSERT_NE(cls, nullptr);
        EXPECT_EQ(cls->sharedRemoteAdminManager()->registrationInfo()->get("seId")->stringValue(), "04A1B2");
    }
    // The JSON itself is well formed and just the start value is unknown; the message joins the
    // file name given to fromJson with the path of the field.
    WatchNearField watch(R"({"nearField": {"session": {"start": "later"}}})");
    ASSERT_NE(watch.loadError, nullptr);
    EXPECT_EQ(watch.loadError->localizedDescription(),
              "devices.json: nearField.session.start: expected \"starts\", \"fails\" or \"neverAnswers\"");
}
