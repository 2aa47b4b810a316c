/*
 * Hands out blur views and records each beside the raw address of its source, so that one call can
 * refresh all views made from that source. Invalidations arrive by direct call or through the move
 * notification, whose observer lives as long as the factory. Views are held weakly and belong to
 * the caller. A mutex guards the view list and the invalidation counts, but is never held while a
 * view takes its picture.
 */
#include <Zestor/ZUICBlurViewFactory.h>

#include <Core/ProcessShared.h>
#include <algorithm>

namespace {
core::ProcessShared<ZUICBlurViewFactory> s_shared;
}

std::shared_ptr<ZUICBlurViewFactory> ZUICBlurViewFactory::sharedFactory()
{
    return s_shared.get();
}

void ZUICBlurViewFactory::resetSharedFactory()
{
    s_shared.reset();
}

ZUICBlurViewFactory::ZUICBlurViewFactory()
{
    // Posted synchronously on the main thread by the source; the object is the source view.
    m_moveObserver = core::NotificationCenter::defaultCenter()->addObserver(
        ZUICBlurViewSourceDidMoveToWindowNotification, {}, {}, [this](const core::Notification& n) {
            // An object that isn't a blur source casts to null and is ignored.
            if (auto* source = dynamic_cast<const ZUICBlurViewSource*>(n.object.get()))
                invalidateBlursForSource(source);
        });
}

ZUICBlurViewFactory::~ZUICBlurViewFactory()
{
    // The observer's lambda holds a bare this, so it has to be gone before the factory is.
    core::NotificationCenter::defaultCenter()->removeObserver(m_moveObserver);
}

std::shared_ptr<ZUICBlurView> ZUICBlurViewFactory::blurViewWithSource(const std::shared_ptr<ZUICBlurViewSource>& source,
                                                                      const ui::Rect& frame, int64_t style)
{
    // The view's constructor already asks the source for a picture, so it is built before the lock
    // is taken.
    auto view = std::make_shared<ZUICBlurView>(frame, source, style);
    std::lock_guard lock(m_mutex);
    std::erase_if(m_views, [](const Entry& e) { return e.view.expired(); });
    m_views.push_back({source.get(), view});
    return view;
}

size_t ZUICBlurViewFactory::invalidateBlursForSource(const ZUICBlurViewSource* source)
{
    // Strong references keep the collected views alive between releasing the lock and refreshing
    // them.
    std::vector<std::shared_ptr<ZUICBlurView>> views;
    {
        std::lock_guard lock(m_mutex);
        auto counted = std::find_if(m_invalidations.begin(), m_invalidations.end(),
                                    [&](const auto& e) { return e.first == source; });
        if (counted == m_invalidations.end())
            m_invalidations.push_back({source, 1});
        else
            ++counted->second;
        for (const auto& e : m_views)
            if (e.source == source)
                if (auto v = e.view.lock())
                    views.push_back(v);
    }
    for (auto& v : views)   // outside the lock: a refresh asks the source for its picture
        v->refresh();
    return views.size();
}

unsigned ZUICBlurViewFactory::invalidationCount(const ZUICBlurViewSource* source) const
{
    std::lock_guard lock(m_mutex);
    for (const auto& e : m_invalidations)
        if (e.first == source)
            return e.second;
    return 0;
}
