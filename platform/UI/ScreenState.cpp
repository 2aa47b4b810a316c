#include <UI/ScreenState.h>

#include <System/DistributedNotificationCenter.h>
#include <System/SystemChannel.h>
#include <System/WearerDispatch.h>
#include <UI/Application.h>
#include <UI/Label.h>
#include <UI/Window.h>
#include <mutex>

namespace ui {

void ScreenState::collectTexts(const View& view, std::vector<std::string>& texts)
{
    if (view.isHidden() || view.alpha() <= 0)
        return;
    if (auto* label = dynamic_cast<const Label*>(&view); label && !label->text().empty())
        texts.push_back(label->text());
    for (const auto& child : view.subviews())
        collectTexts(*child, texts);
}

std::vector<std::string> ScreenState::visibleTexts()
{
    std::vector<std::string> texts;
    for (const auto& window : Application::shared()->windows())
        collectTexts(*window, texts);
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
