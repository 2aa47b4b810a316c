// Parses arbitrary text as a string table; a parsed table answers lookups of any key.
#include <UI/StringTable.h>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    core::ErrorPtr error;
    auto table = ui::StringTable::parse(text, &error);
    if (!table) {
        if (!error)
            std::abort();
        return 0;
    }
    table->find(std::string(text.substr(0, 16)));
    return 0;
}
