/*
 * Empties the process-wide slots of the system services, ending with the channel.
 */
#include <System/SystemReset.h>

#include <System/DisplayState.h>
#include <System/DistributedNotificationCenter.h>
#include <System/FrontWindow.h>
#include <System/NotifyService.h>
#include <System/SystemChannel.h>
#include <System/SystemNotificationCenter.h>
#include <System/WearerDispatch.h>

namespace sys {

void SystemReset::resetForTesting()
{
    SystemNotificationCenter::setShared(nullptr);
    NotifyService::setShared(nullptr);
    DistributedNotificationCenter::setShared(nullptr);
    FrontWindow::setShared(nullptr);
    DisplayState::setShared(nullptr);
    WearerDispatch::setShared(nullptr);
    // Last, so that no service made over the old channel is still in its slot when a new channel
    // can be made.
    SystemChannel::setShared(nullptr);
}

}
