/*
 * Reports this process's windows to the system server as they come to the front or hide, and asks
 * the server which process is in front. Nothing is cached here, so each question is a round trip.
 */
#include <System/FrontWindow.h>

#include <System/SharedSlot.h>
#include <System/SystemChannel.h>
#include <System/SystemProtocol.h>

namespace sys {

namespace {
SharedSlot<FrontWindow>& slot()
{
    static SharedSlot<FrontWindow>& shared = *new SharedSlot<FrontWindow>([] { return std::make_shared<FrontWindow>(SystemChannel::shared()); });
    return shared;
}
}

std::shared_ptr<FrontWindow> FrontWindow::shared()
{
    return slot().get();
}

void FrontWindow::setShared(std::shared_ptr<FrontWindow> front)
{
    slot().set(std::move(front));
}

FrontWindow::FrontWindow(std::shared_ptr<SystemChannel> channel) : m_channel(std::move(channel)) {}

void FrontWindow::windowDidBecomeKeyAndVisible(uint64_t window)
{
    // Waits for the server, so that a question asked right after already takes this window into
    // account.
    m_channel->sendAndWait(op::kWindowVisible, {static_cast<int64_t>(window)});
}

void FrontWindow::windowDidHide(uint64_t window)
{
    m_channel->sendAndWait(op::kWindowHidden, {static_cast<int64_t>(window)});
}

bool FrontWindow::isFront() const
{
    auto reply = m_channel->requestAndWait(op::kWindowFront, {});
    // The reply is a pair: the front process's pid, then whether that is the asking process. No
    // reply or another shape counts as not in front.
    return reply && reply->size() == 2 && (*reply)[1].isBoolean() && (*reply)[1].boolValue();
}

std::optional<pid_t> FrontWindow::frontProcess() const
{
    auto reply = m_channel->requestAndWait(op::kWindowFront, {});
    if (!reply || reply->size() != 2 || !(*reply)[0].isInteger())
        return std::nullopt;
    return static_cast<pid_t>((*reply)[0].integerValue());
}

}
