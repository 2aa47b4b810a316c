/*
 * Loads the files named by NAME=FILE arguments into memory up front and later answers asset
 * requests by name from that map. Problems with a file therefore show up while the arguments are
 * read, not in the middle of a test. Each request is logged by name and its completion is run on a
 * global queue, not inside the call.
 */
#include <sim/orrin/AssetFiles.h>

#include <Core/DispatchQueue.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The whole of a regular file of at most `limit` bytes; never blocks on a FIFO or a device.
std::optional<core::Data> readRegularFile(const std::string& path, size_t limit, std::string* why)
{
    // O_NONBLOCK lets the open of a FIFO with no writer return at once, so the type check below
    // can refuse it. O_NOCTTY keeps a terminal from becoming the controlling one.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *why = "cannot open it";
        return std::nullopt;
    }
    struct stat st {};
    // Checks the open descriptor, not the path, so what is checked is what gets read even if the
    // path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *why = "not a regular file";
        return std::nullopt;
    }
    // A file of exactly the limit is accepted. The shift turns bytes into MiB for the message: 64
    // << 20 becomes 64 again.
    if (static_cast<uint64_t>(st.st_size) > limit) {
        ::close(fd);
        *why = "larger than " + std::to_string(limit >> 20) + " MiB";
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
    size_t got = 0;
    // A read may return fewer bytes than asked for, so it repeats until the size seen by fstat()
    // is reached.
    while (got < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    // Drops the unfilled tail if the file shrank after its size was taken.
    bytes.resize(got);
    return core::Data(bytes.data(), bytes.size());
}

}

std::shared_ptr<AssetFiles> AssetFiles::fromArguments(const std::vector<std::string>& arguments, std::string* error)
{
    auto assets = std::make_shared<AssetFiles>();
    for (const auto& argument : arguments) {
        // Only the first "=" separates, so a path may contain more: "a=b=c" is the name "a" and
        // the path "b=c".
        auto equals = argument.find('=');
        if (equals == std::string::npos || equals == 0 || equals + 1 == argument.size()) {
            *error = "bad --asset " + argument + " (expected NAME=FILE)";
            return nullptr;
        }
        std::string name = argument.substr(0, equals);
        std::string path = argument.substr(equals + 1);
        std::string why;
        auto data = readRegularFile(path, kMaxAssetBytes, &why);
        if (!data) {
            *error = "bad --asset " + argument + ": " + path + ": " + why;
            return nullptr;
        }
        // A name given twice keeps the later file.
        assets->m_files[name] = std::move(*data);
    }
    return assets;
}

void AssetFiles::getAsset(const std::string& name, Completion completion)
{
    // Recorded before the lookup, so names without a file are listed too.
    m_asked.push_back(name);
    // Stays empty for an unknown name, while an empty file gives present data of zero length.
    std::optional<core::Data> data;
    if (auto it = m_files.find(name); it != m_files.end())
        data = it->second;
    // Answered from elsewhere, as an answer that came over the network would be.
    core::DispatchQueue::global()->async([completion = std::move(completion), data = std::move(data)] {
        completion(data);
    });
}
