// sim/shellhost/WatchFaceViewController.h
#pragma once
#include <Core/Timer.h>
#include <UI/Label.h>
#include <Zestor/ZUICViewController.h>
#include <memory>

// The shell's watch face: the time, large, on black; it follows the clock minute by minute.
class WatchFaceViewController : public ZUICViewController {
public:
    ~WatchFaceViewController() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    const std::shared_ptr<ui::Label>& timeLabel() const { return m_time; }

private:
    void showTime();

    std::shared_ptr<ui::Label> m_time;
    std::shared_ptr<core::Timer> m_timer;
};
