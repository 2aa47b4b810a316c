// platform/UI/LayoutGuide.cpp
#include <UI/LayoutGuide.h>
#include <UI/View.h>

namespace ui {

// The function is stored, not called, so the frame follows later changes of the owner. An empty
// function leaves the guide unpinned.
std::shared_ptr<LayoutGuide> LayoutGuide::createPinned(FrameProvider frame, std::string identifier)
{
    auto guide = create();
    guide->m_frameProvider = std::move(frame);
    guide->m_identifier = std::move(identifier);
    return guide;
}

LayoutAnchor LayoutGuide::anchor(LayoutAttribute attribute)
{
    // shared_from_this() requires the guide to be owned by a shared_ptr, as create() ensures.
    return LayoutAnchor(LayoutAnchorItem(std::static_pointer_cast<LayoutGuide>(shared_from_this())), attribute);
}

std::optional<Rect> LayoutGuide::pinnedFrame() const
{
    if (!m_frameProvider || !m_owningView)
        return std::nullopt;
    return m_frameProvider(*m_owningView);
}

Rect LayoutGuide::layoutFrame() const
{
    if (auto pinned = pinnedFrame())
        return *pinned;
    if (!m_owningView)
        return {};
    // The engine's unknowns are in the tree's engine space; make them relative to the owning view.
    const auto& own = const_cast<View*>(m_owningView)->layoutEngineItem();
    // With the owner's left at 30 and the guide's at 90, x becomes 60. Sizes need no conversion,
    // since the two spaces differ only by an offset.
    return {m_item.left.value() - own.left.value(), m_item.top.value() - own.top.value(), m_item.width.value(),
            m_item.height.value()};
}

std::string LayoutGuide::description() const
{
    Rect f = layoutFrame();
    return "<LayoutGuide " + (m_identifier.empty() ? std::string("") : m_identifier + " ") + f.description() + ">";
}

}
