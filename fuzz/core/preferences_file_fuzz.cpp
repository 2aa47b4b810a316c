// A preference file from outside: read, typed reads, and a write merged into it.
#include <Core/Preferences.h>
#include <Core/TempFiles.h>
#include <Core/WatchFileSystem.h>
#include <Core/WatchPath.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Runs on the first input only and sets the root before any preference path is used, so all
    // inputs share one private directory.
    static const std::string root = [] {
        auto made = core::TempFiles::makeHostDirectory("/tmp", "orrin-fuzz-prefs.XXXXXXXX");
        if (!made)
            std::abort();
        core::WatchPath::setRoot(*made);
        // atexit takes a plain function, so the lambda cannot capture the path. This static is
        // built before the handler is registered and is therefore still alive when it runs.
        static const std::string removeAtExit = *made;
        std::atexit([] { core::WatchFileSystem::removeHostTree(removeAtExit); });
        return *made;
    }();
    const std::string file = std::string(core::Preferences::kDirectory) + "/com.tamber.fuzz.json";
    core::WatchFileSystem::writeFileAtomically(file, std::string_view(reinterpret_cast<const char*>(data), size));
    // Clears what an earlier input may have left beside the file, so each input starts alike.
    core::WatchFileSystem::removeTree(file + ".corrupt");
    core::Preferences prefs("com.tamber.fuzz", file);
    bool valid = false;
    (void)prefs.boolValue("a", &valid);
    (void)prefs.integerValue("b", &valid);
    (void)prefs.dictionary();
    // Written whatever the file held, so the merge also runs over unreadable content.
    prefs.setValue("written", 1);
    prefs.synchronize();
    return 0;
}
