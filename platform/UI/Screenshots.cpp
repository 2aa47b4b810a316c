/*
 * Turns settled screen states into numbered PNG files. The idle observer leads into
 * mainRunLoopDidGoIdle, which lays out the windows and calls settle; that applies two filters, the
 * layer change count and then the hash of the rendered picture, before writing. The folder doubles
 * as the on switch: with it empty, attaching, idling and settling all return at once.
 */
#include <Core/RunLoop.h>
#include <UI/AnimationEngine.h>
#include <UI/Application.h>
#include <UI/Image.h>
#include <UI/Window.h>
#include <UI/Layer.h>
#include <UI/Renderer.h>
#include <UI/Screenshots.h>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace ui {

namespace {
std::unique_ptr<Screenshots>& storage()
{
    static std::unique_ptr<Screenshots> s;
    return s;
}

// Takes the kernel's name for the process and makes it fit for a file name: "my app" gives
// "my_app", and an empty or unreadable name gives "screen".
std::string programName()
{
    std::ifstream in("/proc/self/comm");
    std::string name;
    std::getline(in, name);
    std::string safe;
    for (char c : name)
        safe += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
    return safe.empty() ? "screen" : safe;
}
}

Screenshots& Screenshots::shared()
{
    auto& s = storage();
    if (!s)
        s.reset(new Screenshots());
    return *s;
}

void Screenshots::resetShared() { storage().reset(); }

Screenshots::Screenshots() : m_prefix(programName())
{
    if (const char* folder = std::getenv("ORRIN_SCREENSHOTS"))
        setFolder(folder);
}

void Screenshots::setFolder(std::string folder)
{
    m_folder = std::move(folder);
    m_firstNumber = 1;
    if (!m_folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(m_folder, ec);
        // "<prefix>-<NNNN>.png" left by an earlier run of this program: number on after the last.
        const std::string start = m_prefix + "-";
        for (std::filesystem::directory_iterator it(m_folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            // The eight characters are four digits and ".png". With the prefix "app",
            // "app-0007.png" is 4 + 8 long and moves the first number to 8.
            if (name.size() != start.size() + 8 || name.compare(0, start.size(), start) != 0 ||
                name.compare(name.size() - 4, 4, ".png") != 0)
                continue;
            const std::string digits = name.substr(start.size(), 4);
            if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
                m_firstNumber = std::max(m_firstNumber, static_cast<unsigned>(std::stoul(digits)) + 1);
        }
    }
    m_lastChange = UINT64_MAX;
}

void Screenshots::attachToMainRunLoop()
{
    if (!isEnabled() || m_attached)
        return;
    m_attached = true;
    // Looks the instance up on each call, so the observer does not hold on to one that resetShared
    // has destroyed.
    core::RunLoop::main()->setIdleObserver([] { Screenshots::shared().mainRunLoopDidGoIdle(); });
}

void Screenshots::mainRunLoopDidGoIdle()
{
    if (!isEnabled())
        return;
    for (auto& window : Application::shared()->windows())
        window->layoutIfNeeded();
    if (core::RunLoop::main()->hasPerformedBlocks())
        return;   // the layout queued more work: the screen is not settled yet (asked again when it is)
    settle();
    if (AnimationEngine::shared().hasVisibleRunningAnimations() || m_restMarked == static_cast<int64_t>(m_count))
        return;
    // Remembered so that further idle rounds without a new picture leave the marker file alone.
    m_restMarked = m_count;
    std::ofstream((std::filesystem::path(m_folder) / (m_prefix + ".at-rest")).string(), std::ios_base::trunc)
        << m_firstNumber + m_count - 1 << "\n";
}

void Screenshots::settle()
{
    if (!isEnabled() || m_busy)
        return;
    uint64_t change = Layer::changeCount();
    if (change == m_lastChange)
        return;
    m_busy = true;   // rendering lays windows out, which would come back here
    auto image = Renderer::renderScreen();
    m_busy = false;
    // Read again because the layout done while rendering may raise the count; the earlier value
    // would make the next call render once more.
    m_lastChange = Layer::changeCount();
    if (!image)
        return;
    uint64_t hash = image->contentHash();
    if (m_count > 0 && hash == m_lastHash)
        return;
    char name[64];
    std::snprintf(name, sizeof name, "-%04u.png", m_firstNumber + m_count);
    std::string path = (std::filesystem::path(m_folder) / (m_prefix + name)).string();
    // A failed write leaves the hash and count alone, so the next picture takes the same number.
    if (image->writePNG(path)) {
        m_lastHash = hash;
        ++m_count;
        m_lastPath = path;
    }
}

}
