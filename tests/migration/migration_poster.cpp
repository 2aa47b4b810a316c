// A process of the watch that is not the migration service: it posts system-wide notifications and sends the
// wearer's button steps when told on its standard input ("post NAME", "button side|crown down|up"), answering
// one line each.
#include <System/NotifyService.h>
#include <System/WearerDispatch.h>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

int main()
{
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command, a, b;
        words >> command >> a >> b;
        if (command == "post") {
            std::printf("posted %u\n", sys::NotifyService::shared()->post(a));
        } else if (command == "button") {
            sys::WearerStep step{"button", core::Dictionary{{"button", core::Value(a)}, {"event", core::Value(b)}}};
            std::printf("delivered %zu\n", sys::WearerDispatch::shared()->deliver(step));
        } else {
            std::printf("unknown %s\n", command.c_str());
        }
        std::fflush(stdout);
    }
    return 0;
}
