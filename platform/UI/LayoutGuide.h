// platform/UI/LayoutGuide.h
#pragma once
#include <UI/Geometry.h>
#include <UI/LayoutAnchor.h>
#include <UI/LayoutEngineItem.h>
#include <Core/Object.h>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {

class View;

// A rectangle that takes part in constraints like a view but draws nothing and receives no touches. A guide
// added with View::addLayoutGuide is placed by the constraints on its anchors; a pinned guide (the top and bottom
// guides of a screen, margins) has its frame given by a function of its owning view, which the constraint engine
// reads at every pass.
class LayoutGuide : public core::Object {
public:
    using FrameProvider = std::function<Rect(const View& owner)>;

    LayoutGuide() = default;
    static std::shared_ptr<LayoutGuide> create() { return std::make_shared<LayoutGuide>(); }
    static std::shared_ptr<LayoutGuide> createPinned(FrameProvider frame, std::string identifier = {});

    View* owningView() const { return m_owningView; }
    const std::string& identifier() const { return m_identifier; }
    void setIdentifier(std::string identifier) { m_identifier = std::move(identifier); }
    // The frame in the owning view's coordinates, as of the last constraint pass (or the pinned frame).
    Rect layoutFrame() const;
    bool isPinned() const { return static_cast<bool>(m_frameProvider); }
    std::optional<Rect> pinnedFrame() const;

    LayoutAnchor leadingAnchor() { return anchor(LayoutAttribute::Leading); }
    LayoutAnchor trailingAnchor() { return anchor(LayoutAttribute::Trailing); }
    LayoutAnchor leftAnchor() { return anchor(LayoutAttribute::Left); }
    LayoutAnchor rightAnchor() { return anchor(LayoutAttribute::Right); }
    LayoutAnchor topAnchor() { return anchor(LayoutAttribute::Top); }
    LayoutAnchor bottomAnchor() { return anchor(LayoutAttribute::Bottom); }
    LayoutAnchor widthAnchor() { return anchor(LayoutAttribute::Width); }
    LayoutAnchor heightAnchor() { return anchor(LayoutAttribute::Height); }
    LayoutAnchor centerXAnchor() { return anchor(LayoutAttribute::CenterX); }
    LayoutAnchor centerYAnchor() { return anchor(LayoutAttribute::CenterY); }

    LayoutEngineItem& layoutEngineItem() { return m_item; }
    std::string description() const override;

private:
    friend class LayoutConstraintStorage;
    LayoutAnchor anchor(LayoutAttribute attribute);

    View* m_owningView = nullptr;   // non-owning; cleared by the view when it goes or lets go
    std::string m_identifier;
    FrameProvider m_frameProvider;
    LayoutEngineItem m_item;
};

}
