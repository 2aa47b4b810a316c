/*
 * Shows the time in one centred label and refreshes it from a repeating timer. The timer lives
 * from viewWillAppear to viewDidDisappear, so a face that is off screen does no work.
 */
#include <Core/Date.h>
#include <Core/DateFormat.h>
#include <UI/Font.h>
#include <sim/shellhost/WatchFaceViewController.h>

WatchFaceViewController::~WatchFaceViewController()
{
    if (m_timer)
        m_timer->invalidate();
}

void WatchFaceViewController::viewDidLoad()
{
    ZUICViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::blackColor());
    m_time = std::make_shared<ui::Label>();
    m_time->setFont(ui::Font::systemFont(44, ui::FontWeight::Semibold));
    m_time->setTextColor(ui::Color::whiteColor());
    m_time->setTextAlignment(ui::TextAlignment::Center);
    // Centres a strip 60 high: in a view 200 high it starts at 70 and ends at 130.
    m_time->setFrame({0, view()->bounds().height() / 2 - 30, view()->bounds().width(), 60});
    view()->addSubview(m_time);
}

void WatchFaceViewController::showTime()
{
    static const core::DateFormat format("HH:mm", core::DateFormat::Zone::Local);
    m_time->setText(format.format(core::Date::now()).value_or(""));
}

void WatchFaceViewController::viewWillAppear(bool animated)
{
    ZUICViewController::viewWillAppear(animated);
    // The text is set at once because the timer first fires after 60 seconds. The check below
    // keeps a repeated appearance from starting a second timer.
    showTime();
    if (!m_timer) {
        std::weak_ptr<WatchFaceViewController> weak = std::static_pointer_cast<WatchFaceViewController>(shared_from_this());
        m_timer = core::Timer::scheduled(60, true, [weak](core::Timer&) {
            if (auto s = weak.lock())
                s->showTime();
        });
    }
}

void WatchFaceViewController::viewDidDisappear(bool animated)
{
    ZUICViewController::viewDidDisappear(animated);
    if (m_timer)
        m_timer->invalidate();
    // Cleared so that the next viewWillAppear starts a new timer; an invalidated one left here
    // would pass for a running one.
    m_timer.reset();
}
