// platform/Zestor/ZUICBlurViewFactory.h
#pragma once
#include <Core/NotificationCenter.h>
#include <Zestor/ZUICBlurView.h>
#include <memory>
#include <mutex>
#include <vector>

// Makes the process's blur views and keeps track of them by source, so that a source whose picture changed
// refreshes every blur made from it. A source that announces its moves to a window refreshes its blurs when
// it posts ZUICBlurViewSourceDidMoveToWindowNotification. Main thread only.
class ZUICBlurViewFactory {
public:
    static std::shared_ptr<ZUICBlurViewFactory> sharedFactory();
    static void resetSharedFactory();   // test seam

    ZUICBlurViewFactory();
    ~ZUICBlurViewFactory();

    std::shared_ptr<ZUICBlurView> blurViewWithSource(const std::shared_ptr<ZUICBlurViewSource>& source,
                                                     const ui::Rect& frame, int64_t style = 0);
    // Refreshes the live blur views of that source; answers how many.
    size_t invalidateBlursForSource(const ZUICBlurViewSource* source);
    // How often invalidateBlursForSource was asked about that source (with or without blur views).
    unsigned invalidationCount(const ZUICBlurViewSource* source) const;

private:
    struct Entry {
        const ZUICBlurViewSource* source;
        std::weak_ptr<ZUICBlurView> view;
    };
    mutable std::mutex m_mutex;
    std::vector<Entry> m_views;
    std::vector<std::pair<const ZUICBlurViewSource*, unsigned>> m_invalidations;
    std::shared_ptr<core::NotificationCenter::Token> m_moveObserver;
};
