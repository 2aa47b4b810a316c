// quicksettings/KPRFBeamoraActionItem.h
#pragma once
#include <Services/KMCVirtualAudioRoute.h>
#include <Zestor/ZUICActionSheetItem.h>
#include <memory>

// A row of the route picker: the route it stands for.
class KPRFBeamoraActionItem : public ZUICActionSheetItem {
public:
    // The base class gets an empty handler, so the row itself does nothing when tapped; the picker
    // reacts through its sheet callbacks.
    KPRFBeamoraActionItem(std::string title, std::shared_ptr<KMCVirtualAudioRoute> route)
        : ZUICActionSheetItem(std::move(title), kStyleDefault, ActionHandler{}), m_routeContext(std::move(route))
    {
    }
    const std::shared_ptr<KMCVirtualAudioRoute>& routeContext() const { return m_routeContext; }
    void setRouteContext(std::shared_ptr<KMCVirtualAudioRoute> route) { m_routeContext = std::move(route); }

private:
    // Shared ownership keeps the route valid for this row even after the route table has dropped
    // it.
    std::shared_ptr<KMCVirtualAudioRoute> m_routeContext;
};
