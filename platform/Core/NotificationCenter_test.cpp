/*
 * Tests which observers a post reaches, on which thread they run and when removal takes effect.
 * Each test makes its own center, so no observer carries over to another test. Handlers record
 * their calls in locals captured by reference. Without a queue these can be read as soon as post
 * returns; with one, the test first has to run the main loop or wait on the queue.
 */
#include <Core/NotificationCenter.h>

#include <Core/DispatchQueue.h>
#include <Core/RunLoop.h>
#include <Core/Semaphore.h>
#include <Core/Thread.h>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using namespace core;

namespace {
// Serves only as a posting object: the tests use its identity and lifetime, not its content.
struct Sender : Object {
    std::string description() const override { return "sender"; }
};
}

TEST(NotificationCenter, ObserversMatchByNameAndObject)
{
    auto center = NotificationCenter::create();
    auto a = std::make_shared<Sender>();
    auto b = std::make_shared<Sender>();
    std::vector<std::string> got;
    struct Observer { const char* tag; std::string name; std::shared_ptr<Object> object; };
    const Observer observers[] = {
        {"all", "", nullptr},
        {"name", "KPRFCellhubLaunchNotification", nullptr},
        {"name+a", "KPRFCellhubLaunchNotification", a},
        {"any name+b", "", b},
    };
    // Observers are added in table order, and the expected lists below depend on that order as
    // well as on the matching.
    for (const auto& o : observers)
        center->addObserver(o.name, o.object, nullptr, [&got, tag = std::string(o.tag)](const Notification& n) {
            got.push_back(tag + ":" + n.name);
        });
    struct Case { std::string name; std::shared_ptr<Object> object; std::vector<std::string> expected; };
    // The cases pair the two filters. For "Other" from a, "name+a" fails on the name and "any
    // name+b" on the object, so only "all" is left. A post without an object reaches only the
    // observers that asked for none.
    const Case cases[] = {
        {"KPRFCellhubLaunchNotification", nullptr,
         {"all:KPRFCellhubLaunchNotification", "name:KPRFCellhubLaunchNotification"}},
        {"KPRFCellhubLaunchNotification", a,
         {"all:KPRFCellhubLaunchNotification", "name:KPRFCellhubLaunchNotification",
          "name+a:KPRFCellhubLaunchNotification"}},
        {"Other", b, {"all:Other", "any name+b:Other"}},
        {"Other", a, {"all:Other"}},
    };
    for (const auto& c : cases) {
        got.clear();
        center->post(c.name, c.object);
        EXPECT_EQ(got, c.expected) << c.name << " from " << (c.object == a ? "a" : c.object == b ? "b" : "none");
    }
}

TEST(NotificationCenter, ObservedObjectIsHeldWeaklyAndAGoneObjectMatchesNothing)
{
    auto center = NotificationCenter::create();
    auto object = std::make_shared<Sender>();
    // Watches the object's lifetime without prolonging it.
    std::weak_ptr<Sender> watch = object;
    int calls = 0;
    center->addObserver("Changed", object, nullptr, [&](const Notification&) { ++calls; });
    // Drops the last strong reference; if the center held one of its own, the check on the next
    // line would fail.
    object.reset();
    EXPECT_TRUE(watch.expired());
    center->post("Changed", std::make_shared<Sender>());   // may reuse the address of the gone one
    // Posts with no object at all, which must not be taken for a match with the observer's expired
    // pointer.
    center->post("Changed");
    EXPECT_EQ(calls, 0);
}

TEST(NotificationCenter, SynchronousDeliveryRunsOnThePostersThreadWithUserInfo)
{
    auto center = NotificationCenter::create();
    std::thread::id deliveredOn;
    Dictionary info;
    center->addObserver("Route", nullptr, nullptr, [&](const Notification& n) {
        deliveredOn = std::this_thread::get_id();
        info = n.userInfo;
    });
    std::thread::id posterId;
    // Posting from a second thread tells the poster's thread apart from the test's own. The join
    // ends before the checks, so the values written there can be read without a lock.
    Thread::create("test.poster", [&] {
        posterId = std::this_thread::get_id();
        center->post("Route", nullptr, Dictionary{{"reason", 2}});
    })->join();
    EXPECT_EQ(deliveredOn, posterId);
    EXPECT_EQ(info.get("reason")->integerValue(), 2);
}

TEST(NotificationCenter, QueuedDeliveryRunsOnTheObserversQueue)
{
    auto center = NotificationCenter::create();
    bool onMain = false;
    std::string name;
    center->addObserver("", nullptr, DispatchQueue::main(), [&](const Notification& n) {
        onMain = isMainThread();
        name = n.name;
        // Lets the run call further down return once the handler has done its work.
        RunLoop::main()->stop();
    });
    // After the join the post is over and its block is queued, but the main loop has not run yet.
    // The name must therefore still be empty at the next check.
    Thread::create("test.poster", [&] { center->post("KPRFTheaterModeDidTurnOn"); })->join();
    EXPECT_TRUE(name.empty()) << "queued delivery must not run on the poster's thread";
    RunLoop::main()->run();
    EXPECT_TRUE(onMain);
    EXPECT_EQ(name, "KPRFTheaterModeDidTurnOn");
}

TEST(NotificationCenter, RemovalDuringDeliveryIsHonoured)
{
    auto center = NotificationCenter::create();
    std::vector<std::string> calls;
    // Declared before the handlers because the first one refers to second and added by reference.
    // The variable second is filled in later, but before anything is posted.
    std::shared_ptr<NotificationCenter::Token> second, queued, added;
    center->addObserver("Ping", nullptr, nullptr, [&](const Notification&) {
        calls.push_back("first");
        // By now second is already among the targets copied for this post, so taking it off the
        // list is not enough; the removed flag is what stops its call.
        center->removeObserver(second);
        // Joins the list after the targets were copied, so it must miss the "Ping" being
        // delivered.
        added = center->addObserver("Ping", nullptr, nullptr, [&](const Notification&) { calls.push_back("added"); });
    });
    second = center->addObserver("Ping", nullptr, nullptr, [&](const Notification&) { calls.push_back("second"); });
    auto queue = DispatchQueue::create("test.observer");
    auto hold = Semaphore::create();
    queue->async([hold] { hold->wait(); });   // keeps the queued delivery waiting
    queued = center->addObserver("Ping", nullptr, queue, [&](const Notification&) { calls.push_back("queued"); });
    center->post("Ping");
    center->removeObserver(queued);   // removed while its block waits on the queue
    hold->signal();
    // The empty block lines up behind the held one and the queued delivery. When it has run, a
    // wrong call to the removed handler would already have been recorded.
    queue->sync([] {});
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
    EXPECT_TRUE(second->isRemoved());
    // Four observers were added in all, and second and queued were removed, which leaves two.
    EXPECT_EQ(center->observerCount(), 2u);   // first and the one added during delivery
    calls.clear();
    // Takes out the observer added by the first delivery, leaving only the first. Its handler runs
    // again on the next post, removes second once more without effect and adds another observer,
    // too late to be called.
    center->removeObserver(added);
    center->post("Ping");
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
}
