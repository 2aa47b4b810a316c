// platform/Core/Uuid.h
#pragma once
#include <string>
#include <string_view>

namespace core {

// Random (version 4) identifiers as upper-case text "XXXXXXXX-XXXX-4XXX-YXXX-XXXXXXXXXXXX".
class Uuid {
public:
    static std::string generate();
    static bool isValidText(std::string_view text);   // the 8-4-4-4-12 hexadecimal form, either case
};

}
