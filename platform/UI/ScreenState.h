// platform/UI/ScreenState.h
#pragma once
#include <string>
#include <vector>

namespace ui {

class View;
class Window;

// What a process shows, as the simulated wearer reads it: the texts of the labels visible in its windows.
// With a system server, each settled change of them is posted to the watch (sys::WearerDispatch's screen-state
// notification, {"texts": [...]}) so that a wearer script can wait for a text to appear.
class ScreenState {
public:
    // The shown labels' texts of the visible windows, in the order they are drawn, each tree depth first;
    // windows under one that covers the whole screen with an opaque background show nothing.
    static std::vector<std::string> visibleTexts();
    static bool coversScreen(const Window& window);
    // Those of one window (or of a view standing for the screen): labels off its bounds do not count.
    static void collectTexts(const View& view, std::vector<std::string>& texts);
    // The layout pass calls this when a window's tree has settled.
    static void settle();
};

}
