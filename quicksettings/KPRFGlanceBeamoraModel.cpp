/*
 * Derives the wireless state from the routing manager's picked route at the moment of asking, so
 * there is no cached copy to keep in step. While observing, a route change is passed to the
 * delegate without data, and the delegate asks the model again.
 */
#include <quicksettings/KPRFGlanceBeamoraModel.h>

std::shared_ptr<KPRFGlanceBeamoraModel> KPRFGlanceBeamoraModel::create()
{
    auto model = std::make_shared<KPRFGlanceBeamoraModel>();
    model->m_audioRoutingManager = KMCAudioRoutingManager::create();
    model->m_audioRoutingManager->setSpeakerRouteEnabled(true);
    model->m_audioRoutingManager->setRoutingControllerName("com.tamber.Quickpane");
    return model;
}

KPRFGlanceBeamoraModel::~KPRFGlanceBeamoraModel()
{
    stopObservingAudioRouteChanges();
}

bool KPRFGlanceBeamoraModel::isBeamoraActive() const
{
    auto picked = m_audioRoutingManager->pickedVirtualAudioRoute();
    // No picked route counts as inactive, just like the speaker.
    return picked && !picked->isSystemSpeaker();
}

std::optional<std::string> KPRFGlanceBeamoraModel::beamoraRouteName() const
{
    if (!isBeamoraActive())
        return std::nullopt;
    // The check above has already ruled out a null route, which makes this dereference valid.
    return m_audioRoutingManager->pickedVirtualAudioRoute()->name();
}

void KPRFGlanceBeamoraModel::startObservingAudioRouteChanges()
{
    if (!m_observation) {
        // The block holds the model weakly, so a registered observer does not keep it alive.
        std::weak_ptr<KPRFGlanceBeamoraModel> weak = std::static_pointer_cast<KPRFGlanceBeamoraModel>(shared_from_this());
        m_observation = core::NotificationCenter::defaultCenter()->addObserver(
            KMCVirtualAudioRoutesDidChangeNotification, {}, {}, [weak](const core::Notification&) {
                auto self = weak.lock();
                if (!self)
                    return;
                if (auto d = self->delegate())
                    d->beamoraModelDidChangeState();
            });
    }
    m_audioRoutingManager->beginObservingAudioRoutes();
}

void KPRFGlanceBeamoraModel::stopObservingAudioRouteChanges()
{
    // Makes a repeated stop harmless, including the one from the destructor.
    if (!m_observation)
        return;
    core::NotificationCenter::defaultCenter()->removeObserver(m_observation);
    m_observation.reset();
}
