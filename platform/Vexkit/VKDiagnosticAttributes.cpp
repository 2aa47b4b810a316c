/*
 * Turns the manifests of a folder into attributes objects through three gates: the file name must
 * yield a number, the contents must agree with that number, and the executable beside it must be a
 * regular file this process may run. fromManifest applies the first two and reports why it
 * refused. forIdentifier and inFolder add the third through installed and pass no error pointer,
 * so with them a bad manifest just yields nothing. Nothing is cached: each call reads the disk
 * again.
 */
#include <Vexkit/VKDiagnosticAttributes.h>

#include <Core/Json.h>
#include <Core/TempFiles.h>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view kPrefix = "Diagnostic-";
constexpr std::string_view kSuffix = ".manifest.json";

bool fail(core::ErrorPtr* error, const std::string& text)
{
    if (error)
        *error = core::Error::create("VKDiagnosticAttributes", 1, text);
    return false;
}

// The number of "Diagnostic-<digits>.manifest.json", or nothing.
std::optional<int64_t> numberOfManifest(const std::string& name)
{
    // The affixes take 11 and 14 characters, so a name needs at least 26. This leaves room for one
    // digit and keeps the length computed for substr from wrapping below zero.
    if (name.size() <= kPrefix.size() + kSuffix.size() || !name.starts_with(kPrefix) || !name.ends_with(kSuffix))
        return std::nullopt;
    std::string digits = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    // Twelve digits always fit in 64 bits, so stoll cannot throw. Signs and spaces, which stoll
    // would accept, are refused here.
    if (digits.empty() || digits.size() > 12 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoll(digits);
}

// The whole of a regular file of at most kMaxManifestBytes (what is checked is what is read), else nothing.
std::optional<std::string> readManifest(const std::string& path)
{
    // O_NONBLOCK keeps the open from hanging on a FIFO of that name, which the S_ISREG test then
    // refuses. The checks use the descriptor rather than the path, so a file swapped in between is
    // not read unchecked.
    core::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size > static_cast<off_t>(VKDiagnosticAttributes::kMaxManifestBytes))
        return std::nullopt;
    std::string text;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return text;
        text.append(buffer, static_cast<size_t>(n));
        if (text.size() > VKDiagnosticAttributes::kMaxManifestBytes)
            return std::nullopt;   // it grew since
    }
}

// The attributes when their executable is there to run, else nothing.
std::shared_ptr<const VKDiagnosticAttributes> installed(std::shared_ptr<const VKDiagnosticAttributes> attributes)
{
    // Directories commonly carry the execute bit too, so X_OK alone would let one pass; hence the
    // S_ISREG test. Null attributes come back as null, which lets callers pass fromManifest's
    // answer straight in.
    struct stat st {};
    if (attributes && ::stat(attributes->executablePath().c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::access(attributes->executablePath().c_str(), X_OK) == 0)
        return attributes;
    return nullptr;
}

}

VKDiagnosticAttributes::VKDiagnosticAttributes(int64_t identifier, std::string version, bool headless,
                                               std::string executablePath)
    : m_identifier(identifier), m_version(std::move(version)), m_headless(headless),
      m_executablePath(std::move(executablePath))
{
}

std::shared_ptr<const VKDiagnosticAttributes> VKDiagnosticAttributes::fromManifest(const std::string& folder,
                                                                                 const std::string& fileName,
                                                                                 core::ErrorPtr* error)
{
    auto number = numberOfManifest(fileName);
    if (!number) {
        fail(error, "not a manifest name: " + fileName);
        return nullptr;
    }
    std::string path = folder + "/" + fileName;
    std::optional<std::string> text = readManifest(path);
    if (!text) {
        fail(error, "unreadable or oversized manifest: " + path);
        return nullptr;
    }
    core::DecodeLimits limits;
    limits.maxBytes = kMaxManifestBytes;
    limits.maxDepth = 4;
    core::ErrorPtr parseError;
    core::Value manifest = core::Json::parse(*text, &parseError, limits);
    const core::Dictionary* d = manifest.ifDictionary();
    if (parseError || !d) {
        fail(error, "manifest is not a JSON object: " + path);
        return nullptr;
    }
    const core::Value* identifier = d->find("identifier");
    const core::Value* version = d->find("version");
    const core::Value* headless = d->find("headless");
    const core::Value* executable = d->find("executable");
    // Rebuilt from the number, not copied from the manifest: for 42 only "Diagnostic-42" matches,
    // so the text cannot lead to a path outside the folder.
    std::string expectedExecutable = std::string(kPrefix) + std::to_string(*number);
    // The order matters: each pointer is tested for null, then for its type, before its value is
    // read. Further keys are ignored.
    if (!identifier || !identifier->isInteger() || *identifier->ifInteger() != *number || !version ||
        !version->isString() || !headless || !headless->isBoolean() || !executable || !executable->isString() ||
        *executable->ifString() != expectedExecutable) {
        fail(error, "manifest fields are missing or do not match its name: " + path);
        return nullptr;
    }
    return std::make_shared<VKDiagnosticAttributes>(*number, *version->ifString(), *headless->ifBoolean(),
                                                    folder + "/" + expectedExecutable);
}

std::shared_ptr<const VKDiagnosticAttributes> VKDiagnosticAttributes::forIdentifier(const std::string& folder,
                                                                                   int64_t identifier)
{
    // A negative number can name no manifest: -5 would give "Diagnostic--5.manifest.json", whose
    // second dash is not a digit.
    if (identifier < 0)
        return nullptr;
    return installed(fromManifest(folder, std::string(kPrefix) + std::to_string(identifier) + std::string(kSuffix), nullptr));
}

std::vector<std::shared_ptr<const VKDiagnosticAttributes>> VKDiagnosticAttributes::inFolder(const std::string& folder)
{
    std::vector<std::shared_ptr<const VKDiagnosticAttributes>> found;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return found;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (!numberOfManifest(name))
            continue;
        if (auto attributes = installed(fromManifest(folder, name, nullptr)))
            found.push_back(attributes);
    }
    ::closedir(dir);
    // readdir promises no order, so the sort is what makes the list come out by identifier.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a->identifier() < b->identifier(); });
    return found;
}
