/*
 * Reads the ringer state through a short-lived registration that is cancelled before the call
 * returns.
 */
#include <Testery/Diagnostic-3939/DARingerSwitchStateReader.h>

#include <Core/DispatchQueue.h>
#include <System/NotifyService.h>

int32_t DARingerSwitchStateReader::readCurrentState()
{
    auto notify = sys::NotifyService::shared();
    int token = -1;
    // Stays the answer when the registration or the state read fails.
    uint64_t state = 1;
    uint32_t status = notify->registerDispatch(kRingerStateName, &token, core::DispatchQueue::main(),
                                               [](const sys::NotifyPost&) {});
    if (status == sys::NotifyService::kStatusOK && notify->isValidToken(token)) {
        uint64_t read = 0;
        if (notify->getState(kRingerStateName, &read) == sys::NotifyService::kStatusOK)
            state = read;
        notify->cancel(token);
    }
    // The upper half is dropped, so 0x100000001 reads as 1.
    return static_cast<int32_t>(static_cast<uint32_t>(state & 0xFFFFFFFFu));
}
