// platform/UI/Screenshots.h
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace ui {

class Image;

// Writes the screen to a PNG for each state it settles in when ORRIN_SCREENSHOTS names a folder. Once a window
// is shown, the main run loop tells the pictures each time it has gone idle: the windows are laid out, and when
// nothing is left to run after that (the layout settled) and anything changed since the last picture, the
// screen is rendered and written when it differs from the last one ("<program>-<NNNN>.png"). A screen built in
// several steps (blocks queued one after another) is pictured once, when it is built. When nothing that can be
// seen animates either (an animation of a hidden layer does not count), "<program>.at-rest" holds the number
// of the last picture: the screen is at rest. A program run again
// into the same folder (a test started twice in a session) numbers on after the pictures already there.
class Screenshots {
public:
    static Screenshots& shared();
    static void resetShared();   // test seam: reads the environment again, numbering restarts

    bool isEnabled() const { return !m_folder.empty(); }
    const std::string& folder() const { return m_folder; }
    void setFolder(std::string folder);   // empty turns the pictures off

    // Called when things have settled: renders and writes a picture when the screen changed.
    void settle();
    // Lets the main run loop tell the pictures when it goes idle (once; a shown window asks for it).
    void attachToMainRunLoop();
    void mainRunLoopDidGoIdle();
    // The path of the last picture written, if any, and how many were written.
    const std::string& lastPath() const { return m_lastPath; }
    unsigned count() const { return m_count; }

private:
    Screenshots();
    std::string m_folder;
    std::string m_prefix;
    uint64_t m_lastChange = UINT64_MAX;
    uint64_t m_lastHash = 0;
    unsigned m_count = 0;
    unsigned m_firstNumber = 1;   // the number of this process's first picture
    std::string m_lastPath;
    bool m_busy = false;
    bool m_attached = false;
    int64_t m_restMarked = -1;
};

}
