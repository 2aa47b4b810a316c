// The other process of the wearer bench: a window in front whose view writes one byte to standard output
// for every touch that begins on it.
#include <Core/RunLoop.h>
#include <UI/Touch.h>
#include <UI/Window.h>
#include <cstdio>
#include <unistd.h>

namespace {
class Marker : public ui::View {
public:
    using View::View;
    void touchesBegan(const ui::TouchSet&, const std::shared_ptr<ui::TouchEvent>&) override
    {
        char c = 't';
        if (::write(STDOUT_FILENO, &c, 1) != 1)
            std::_Exit(1);
    }
};
}

int main()
{
    auto window = ui::Window::create({0, 0, 184, 224});
    window->addSubview(std::make_shared<Marker>(ui::Rect{0, 0, 184, 224}));
    window->makeKeyAndVisible();
    char ready = 'r';
    if (::write(STDOUT_FILENO, &ready, 1) != 1)
        return 1;
    core::RunLoop::main()->run();
    return 0;
}
