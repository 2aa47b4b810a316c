/*
 * Turns each launch notification into a new battery alert and passes its showing and dismissal to
 * the shell's alert host.
 */
#include <Core/DispatchQueue.h>
#include <battery/CellhubAlertViewController.h>
#include <battery/Gaugette.h>

std::shared_ptr<Gaugette> Gaugette::create()
{
    auto provider = std::make_shared<Gaugette>();
    std::weak_ptr<Gaugette> weak = provider;
    provider->m_cellhubListener = core::NotificationCenter::defaultCenter()->addObserver(
        gaugette::KPRFCellhubLaunchNotification, {}, core::DispatchQueue::main(),
        [weak](const core::Notification&) {
            if (auto s = weak.lock())
                s->_cellhubLaunch();
        });
    return provider;
}

Gaugette::~Gaugette()
{
    if (m_cellhubListener)
        core::NotificationCenter::defaultCenter()->removeObserver(m_cellhubListener);
}

void Gaugette::_cellhubLaunch()
{
    m_cellhubVC = CellhubAlertViewController::create();
    m_cellhubVC->setControllerDelegate(std::static_pointer_cast<Gaugette>(shared_from_this()));
    if (auto host = alertProviderDelegate())
        host->alertProviderRequestActivate(*this, m_cellhubVC, true);
}

void Gaugette::dismissAlertController(const std::shared_ptr<MUISAlertViewController>& alertController)
{
    // The host is asked before the reset because alertController may be a reference to m_cellhubVC
    // itself; resetting first would hand the host a null pointer.
    if (auto host = alertProviderDelegate())
        host->alertProviderRequestDeactivate(*this, alertController, true);
    m_cellhubVC.reset();
}
