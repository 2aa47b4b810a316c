// Diagnostics/CWLabel.h
#pragma once
#include <UI/Label.h>
#include <functional>
#include <memory>
#include <string>

// The status label: setting a text fits the label's height to it (keeping its place and width) and then runs
// `onTextChange`, which the main screen uses to keep the screen lit.
class CWLabel : public ui::Label {
public:
    static std::shared_ptr<CWLabel> create(const ui::Rect& frame = {}) { return std::make_shared<CWLabel>(frame); }
    explicit CWLabel(const ui::Rect& frame = {}) : ui::Label(frame) {}

    void setText(const std::string& text) override;

    std::function<void()> onTextChange;
};
