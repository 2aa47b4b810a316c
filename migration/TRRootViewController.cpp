/*
 * Runs the reset flow from the long press to the erase request. Each step is started by the
 * previous one's callback, and those that need this controller hold it weakly, so a pending reply
 * or timer does not keep it alive. The sheet is stored with the delegate and not here, which lets
 * a later press find it again. Window changes made after a reply go through the main queue.
 */
#include <migration/TRRootViewController.h>

#include <Core/DispatchQueue.h>
#include <Core/Log.h>
#include <Services/KRPairedDeviceRegistry.h>
#include <Services/MVMigrationClient.h>
#include <UI/ResourceBundle.h>
#include <migration/MRLAlertSheetViewController.h>
#include <migration/QBALogoManager.h>
#include <migration/TRAppDelegate.h>

namespace {
std::string text(const char* key)
{
    // The bundle's "Transito" table; a key it lacks reads as the empty default, hence as the key itself.
    return ui::ResourceBundle::mainBundle()->localizedString(key, "", TRRootViewController::kStringTable);
}
}

TRRootViewController::TRRootViewController(std::weak_ptr<TRAppDelegate> appDelegate) : m_appDelegate(std::move(appDelegate)) {}

void TRRootViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::blackColor());
}

void TRRootViewController::show()
{
    // Both checks come before the progress is hidden, so a press that leads nowhere leaves the
    // screen as it was.
    if (!KRPairedDeviceRegistry::sharedInstance()->getActivePairedDevice())
        return;
    // A cancelled sheet does not count here: it is the window's root, not a presented controller,
    // so a later press still gets through.
    if (presentedViewController())
        return;
    std::weak_ptr<TRRootViewController> weak = std::static_pointer_cast<TRRootViewController>(shared_from_this());
    // The sheet waits for the reply: if the progress could not be hidden, nothing more happens.
    MVChangeGraphicalProgressVisibility(false, [weak](bool success) {
        if (!success)
            return;
        // The weak pointer is locked only when the delay ends, so a controller released within
        // that 0.1 s shows no sheet.
        core::DispatchQueue::main()->after(kResetAlertDelay, [weak] {
            if (auto self = weak.lock())
                self->showResetAlert();
        });
    });
}

std::shared_ptr<MRLAlertSheetViewController> TRRootViewController::makeResetSheet()
{
    std::weak_ptr<TRRootViewController> weak = std::static_pointer_cast<TRRootViewController>(shared_from_this());
    auto okay = ZUICActionSheetItem::actionWithTitle(text("RESET_OKAY"), ZUICActionSheetItem::kStyleDestructive,
                                                     [weak]() {
                                                         QBALogoManager::sharedInstance()->showLogo();
                                                         if (auto self = weak.lock())
                                                             self->_reset();
                                                     });
    auto cancel = ZUICActionSheetItem::actionWithTitle(text("RESET_CANCEL"), ZUICActionSheetItem::kStyleDefault,
                                                       []() { MVChangeGraphicalProgressVisibility(true); });
    // The order fixes the rows: 0 resets, 1 cancels.
    return MRLAlertSheetViewController::alertSheetControllerWithActions({okay, cancel}, text("RESET_TITLE"),
                                                                        text("RESET_MESSAGE"));
}

void TRRootViewController::showResetAlert()
{
    auto delegate = m_appDelegate.lock();
    // The window that shows this screen, or the one the delegate keeps once the sheet has replaced it.
    std::shared_ptr<ui::Window> window = delegate ? delegate->window() : nullptr;
    if (!window)
        window = view()->window();
    if (!window)
        return;
    // Built once and reused for as long as the delegate lives; without a delegate each call builds
    // a new one.
    auto sheet = delegate ? delegate->resetSheet() : nullptr;
    if (!sheet) {
        sheet = makeResetSheet();
        if (delegate)
            delegate->setResetSheet(sheet);
    }
    // After a cancel this sets the root that is already there, and only the slide-in below is new.
    window->setRootViewController(sheet);
    window->setWindowLevel(kResetSheetWindowLevel);
    sheet->animatePresentationWithCompletion([] {});
}

void TRRootViewController::_reset()
{
    // The device is looked up when the wearer confirms, not when the sheet was built. If none is
    // active by then, the first request already goes without one.
    _unpairAndObliterate(KRPairedDeviceRegistry::sharedInstance()->getActivePairedDevice());
}

void TRRootViewController::_unpairAndObliterate(std::shared_ptr<KRDevice> device)
{
    std::weak_ptr<TRRootViewController> weak = std::static_pointer_cast<TRRootViewController>(shared_from_this());
    // The captured device tells the callback which attempt failed. With a device, an error leads
    // to a second call with null; with null, it ends the flow. So there are at most two requests.
    KRPairedDeviceRegistry::sharedInstance()->unpairWithDevice(device, true, [weak, device](core::ErrorPtr error) {
        // Without an error nothing is undone: the logo stays up while the erasing goes on.
        if (!error)
            return;
        const auto& log = core::Log::defaultLog();
        if (device) {
            log.log("'%@' while unpairing/obliterating with device, retrying without device", error);
            if (auto self = weak.lock())
                self->_unpairAndObliterate(nullptr);
            return;
        }
        log.log("'%@' while obliterating without device", error);
        // Nothing will be erased: the logo must not stay up over a watch that goes on migrating.
        log.error("[ERROR] the watch could not be reset; showing the migration progress again");
        // Goes to the main queue, so the window work does not depend on which queue the registry
        // answers on.
        core::DispatchQueue::main()->async([] {
            QBALogoManager::sharedInstance()->hideLogo();
            MVChangeGraphicalProgressVisibility(true);
        });
    });
}
