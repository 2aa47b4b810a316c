// platform/UI/StringTable.h
#pragma once
#include <Core/Error.h>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace ui {

// One table of localized texts: a JSON object of key to text, read from "<Table>.strings.json".
class StringTable {
public:
    StringTable() = default;
    // Parses the file's text. Entries whose value is not a string are left out; anything but an object is an
    // error (domain "ui.strings").
    static std::shared_ptr<StringTable> parse(std::string_view text, core::ErrorPtr* error);

    const std::string* find(const std::string& key) const;
    size_t size() const { return m_entries.size(); }

private:
    std::map<std::string, std::string, std::less<>> m_entries;
};

}
