// Diagnostics/Shared/Views/testing/CWScreenFixture.h
#pragma once
// The screen of a compact or regular watch for view tests: the main screen's size and scale, the size variant
// the views read, and a place to save renders for a person to look at ($ORRIN_TEST_OUTPUT/app/).
#include <Diagnostics/Shared/Views/CWDeviceVariant.h>
#include <UI/AnimationEngine.h>
#include <UI/Image.h>
#include <UI/Screen.h>
#include <UI/Window.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

class CWScreenFixture {
public:
    explicit CWScreenFixture(bool compact)
        : m_compact(compact)
    {
        ui::AnimationEngine::install();
        ui::Screen::setMainScreen(
            std::make_shared<ui::Screen>(compact ? ui::Screen::kCompactSize : ui::Screen::kRegularSize, 2.0));
        CWDeviceVariant::setVariantForTesting(compact ? 0 : 1);
    }
    ~CWScreenFixture()
    {
        CWDeviceVariant::setVariantForTesting(std::nullopt);
        ui::Screen::setMainScreen(nullptr);
    }
    CWScreenFixture(const CWScreenFixture&) = delete;
    CWScreenFixture& operator=(const CWScreenFixture&) = delete;

    bool compact() const { return m_compact; }
    const char* variantName() const { return m_compact ? "compact" : "regular"; }

    // A visible window of the main screen's size holding `view`.
    std::shared_ptr<ui::Window> windowWith(const std::shared_ptr<ui::View>& view)
    {
        auto window = ui::Window::createOnMainScreen();
        window->setBackgroundColor(ui::Color::blackColor());
        if (view)
            window->addSubview(view);
        window->makeKeyAndVisible();
        return window;
    }

    // Writes the picture as "<name>-<variant>.png"; the path, or empty when no output folder is set.
    std::string save(const std::shared_ptr<ui::Image>& image, const std::string& name) const
    {
        const char* base = std::getenv("ORRIN_TEST_OUTPUT");
        if (!base || !image)
            return {};
        auto folder = std::filesystem::path(base) / "app";
        std::filesystem::create_directories(folder);
        auto path = (folder / (name + "-" + variantName() + ".png")).string();
        image->writePNG(path);
        return path;
    }

    // Whether the pixel at a point of the picture is lit (brighter than `level` in any channel).
    static bool lit(const ui::Image& image, double x, double y, int level = 96)
    {
        auto p = image.pixelAt(int(x * image.scale()), int(y * image.scale()));
        return p.r > level || p.g > level || p.b > level;
    }
    // Lit pixels in a rectangle of the picture, in points.
    static int litPixels(const ui::Image& image, const ui::Rect& rect, int level = 96)
    {
        int count = 0;
        const double s = image.scale();
        for (int y = int(rect.minY() * s); y < int(rect.maxY() * s); ++y)
            for (int x = int(rect.minX() * s); x < int(rect.maxX() * s); ++x) {
                auto p = image.pixelAt(x, y);
                count += (p.r > level || p.g > level || p.b > level) ? 1 : 0;
            }
        return count;
    }

private:
    bool m_compact;
};
