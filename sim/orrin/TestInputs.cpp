/*
 * Turns command-line text into what one test run needs: a positive test number and a dictionary of
 * inputs. build reads the optional file through readLimited and hands its text to buildFromText,
 * which checks the sections first and then lays the KEY=VALUE parameters over them. Nothing is
 * shared between calls. The first problem ends the work with an absent result, and its reason goes
 * to *error when the caller gave one.
 */
#include <sim/orrin/TestInputs.h>

#include <Core/Json.h>
#include <Core/TempFiles.h>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orrin {

std::optional<int64_t> TestInputs::parseIdentifier(const std::string& text)
{
    std::string_view digits = text;
    if (digits.starts_with("Diagnostic-"))
        digits.remove_prefix(std::string_view("Diagnostic-").size());
    // Nine digits at most keep the number below one billion, so from_chars cannot overflow here.
    if (digits.empty() || digits.size() > 9)
        return std::nullopt;
    int64_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops at the first character it cannot use, so comparing end refuses "42a". It
    // does accept a minus sign, so "-5" parses and is refused by the value <= 0 test. Leading
    // zeros pass: "007" gives 7.
    if (ec != std::errc() || end != digits.data() + digits.size() || value <= 0)
        return std::nullopt;
    return value;
}

std::optional<core::Dictionary> TestInputs::build(const std::optional<std::string>& jsonFile,
                                                  const std::vector<std::string>& parameters, std::string* error)
{
    std::optional<std::string> text;
    if (jsonFile) {
        text = readLimited(*jsonFile, error);
        if (!text)
            return std::nullopt;
    }
    return buildFromText(text, jsonFile.value_or(""), parameters, error);
}

std::optional<std::string> TestInputs::readLimited(const std::string& path, std::string* error)
{
    auto fail = [&](const std::string& why) -> std::optional<std::string> {
        if (error)
            *error = path + ": " + why;
        return std::nullopt;
    };
    // Opened without blocking, so that a FIFO at the path cannot hold the command; only a regular file is read.
    core::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid())
        return fail(std::string("cannot read: ") + std::strerror(errno));
    // The check is made on the open descriptor, not on the path, so the file examined is the file
    // read even if the path is replaced meanwhile.
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return fail("not a regular file");
    std::string text;
    char buffer[65536];
    for (;;) {   // at most one byte past the limit is read
        // text holds at most kMaxFileBytes here, so want is at least 1 and a read of 0 bytes can
        // only mean the end of the file.
        size_t want = std::min(sizeof buffer, kMaxFileBytes + 1 - text.size());
        ssize_t n = ::read(fd.get(), buffer, want);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(std::string("cannot read: ") + std::strerror(errno));
        if (n == 0)
            return text;
        text.append(buffer, static_cast<size_t>(n));
        if (text.size() > kMaxFileBytes)
            return fail("larger than " + std::to_string(kMaxFileBytes) + " bytes");
    }
}

std::optional<core::Dictionary> TestInputs::buildFromText(const std::optional<std::string>& jsonText,
                                                          const std::string& origin,
                                                          const std::vector<std::string>& parameters,
                                                          std::string* error)
{
    auto fail = [error](std::string why) -> std::optional<core::Dictionary> {
        if (error)
            *error = std::move(why);
        return std::nullopt;
    };
    core::MutableDictionary inputs;
    if (jsonText) {
        // Checked again because text can reach this method without passing through readLimited.
        if (jsonText->size() > kMaxFileBytes)
            return fail(origin + ": larger than " + std::to_string(kMaxFileBytes) + " bytes");
        core::ErrorPtr e;
        core::Value value = core::Json::parse(*jsonText, &e);
        if (e)
            return fail(origin + ": " + e->description());
        const core::Dictionary* dict = value.ifDictionary();
        if (!dict)
            return fail(origin + ": expected a JSON object of inputs");
        for (const auto& [key, section] : *dict) {
            bool known = false;
            for (const char* s : kSections)
                known = known || key == s;
            if (!known)
                return fail(origin + ": unknown inputs key \"" + key +
                            "\" (expected parameters, predicates or specifications)");
            if (!section.ifDictionary())
                return fail(origin + ": \"" + key + "\" must be an object");
            inputs.set(key, section);
        }
    }
    core::MutableDictionary params;
    // The dereference relies on the loop above, which lets a section into inputs only if it is an
    // object.
    if (auto existing = inputs.get("parameters"))
        params = core::MutableDictionary(*existing->ifDictionary());
    for (const std::string& p : parameters) {
        // Only the first '=' splits, so "a=b=c" sets a to the text "b=c".
        auto eq = p.find('=');
        if (eq == std::string::npos || eq == 0)
            return fail("--param " + p + ": expected KEY=VALUE");
        std::string key = p.substr(0, eq);
        std::string text = p.substr(eq + 1);
        core::ErrorPtr e;
        core::Value value = core::Json::parse(text, &e);
        // A failed parse is no error here: "count=3" gives the number 3, "name=abc" the text abc
        // and "empty=" an empty text. To pass 3 as text, the value itself needs JSON quotes.
        params.set(key, e ? core::Value(text) : value);
    }
    // With neither a parameter nor a "parameters" section the key stays absent, while an empty
    // section in the file is kept.
    if (!parameters.empty() || inputs.contains("parameters"))
        inputs.set("parameters", params.build());
    return inputs.build();
}

}
