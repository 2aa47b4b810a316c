// platform/Services/SensitiveURL.h
#pragma once
#include <Core/Value.h>
#include <string>
#include <vector>

// Opens a location of the system ("settings:root=Bluetooth": the Bluetooth page of the settings app) on behalf
// of a system component. Only the settings app's locations are accepted; anything else is refused (NO) and
// logged. The simulated watch records every location it opened.
class SensitiveURL {
public:
    static bool open(const std::string& url, const core::Dictionary& options = {});
    static std::vector<std::string> openedURLs();
    static void resetRecordForTesting();
};
