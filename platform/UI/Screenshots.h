// platform/UI/Screenshots.h
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace ui {

class Image;

// Writes the screen to a PNG after each settled change when ORRIN_SCREENSHOTS names a folder: each top-level
// layout pass (and each explicit settle) renders the visible windows when anything changed since the last
// picture, and writes the picture only when it differs from the last one written ("<program>-<NNNN>.png").
class Screenshots {
public:
    static Screenshots& shared();
    static void resetShared();   // test seam: reads the environment again, numbering restarts

    bool isEnabled() const { return !m_folder.empty(); }
    const std::string& folder() const { return m_folder; }
    void setFolder(std::string folder);   // empty turns the pictures off

    // The run loop (or a layout pass at the top of a tree) calls this when things have settled.
    void settle();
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
    std::string m_lastPath;
    bool m_busy = false;
};

}
