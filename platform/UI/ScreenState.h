// platform/UI/ScreenState.h
#pragma once
#include <string>
#include <vector>

namespace ui {

class View;

// What a process shows, as the simulated wearer reads it: the texts of the labels visible in its windows.
// With a system server, each settled change of them is posted to the watch (sys::WearerDispatch's screen-state
// notification, {"texts": [...]}) so that a wearer script can wait for a text to appear.
class ScreenState {
public:
    static std::vector<std::string> visibleTexts();
    static void collectTexts(const View& view, std::vector<std::string>& texts);
    // The layout pass calls this when a window's tree has settled.
    static void settle();
};

}
