#include <UI/ScreenState.h>

#include <System/DistributedNotificationCenter.h>
#include <System/SystemChannel.h>
#include <System/WearerDispatch.h>
#include <UI/Application.h>
#include <UI/Label.h>
#include <UI/Screen.h>
#include <UI/Window.h>
#include <mutex>

namespace ui {

namespace {

// Labels count when they are shown (not hidden, not all but transparent) and lie at least in part on the
// window: a sheet slid off the screen still holds its labels, but the wearer no longer sees them.
void collect(const View& window, const View& view, std::vector<std::string>& texts)
{
    if (view.isHidden() || view.alpha() <= 0.01)
        return;
    if (auto* label = dynamic_cast<const Label*>(&view); label && !label->text().empty() &&
                                                         label->convertRectToView(label->bounds(), &window).intersects(window.bounds()))
        texts.push_back(label->text());
    for (const auto& child : view.subviews())
        collect(window, *child, texts);
}

}

void ScreenState::collectTexts(const View& view, std::vector<std::string>& texts)
{
    collect(view, view, texts);
}

bool ScreenState::coversScreen(const Window& window)
{
    auto colour = window.backgroundColor();
    return colour && colour->alpha >= 1 && window.alpha() >= 1 &&
           window.frame().containsRect(Screen::mainScreen()->bounds());
}

std::vector<std::string> ScreenState::visibleTexts()
{
    // From the top window down (the order they are drawn in, reversed) to the first that hides all below it.
    auto windows = Application::shared()->windows();
    size_t first = 0;
    for (size_t i = windows.size(); i-- > 0;)
        if (windows[i]->isVisible() && coversScreen(*windows[i])) {
            first = i;
            break;
        }
    std::vector<std::string> texts;
    for (size_t i = first; i < windows.size(); ++i)
        if (windows[i]->isVisible())
            collectTexts(*windows[i], texts);
    return texts;
}

void ScreenState::settle()
{
    static std::mutex mutex;
    static std::vector<std::string> last;
    static bool posted = false;
    if (!sys::SystemChannel::shared()->isRemote())
        return;
    auto texts = visibleTexts();
    {
        std::lock_guard lock(mutex);
        if (posted && texts == last)
            return;
        last = texts;
        posted = true;
    }
    core::MutableArray list;
    for (auto& t : texts)
        list.append(t);
    sys::DistributedNotificationCenter::shared()->post(sys::WearerDispatch::kScreenStateNotification, "",
                                                       core::Dictionary{{"texts", list.build()}});
}

}
