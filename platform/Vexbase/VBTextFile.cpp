/*
 * Reads the file in 64 KiB chunks and cuts lines out of them; `line` carries a line that runs over
 * a chunk's end into the next read. `deliver` hands it to the block and resets it for the next
 * one. Memory use is thus bounded by the chunk and one capped line.
 */
#include <Vexbase/VBTextFile.h>

#include <Core/TempFiles.h>
#include <Core/WatchFileOpener.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

bool VBTextFile::enumerateUsingBlock(const LineBlock& block) const
{
    // A file of the watch is opened beneath the root with no link followed; a FIFO fails at once.
    core::FileDescriptor fd = core::WatchFileOpener::openAnyHostFileForReading(m_path);
    if (!fd.valid())
        return false;
    constexpr size_t kChunk = 64 * 1024;
    auto chunk = std::make_unique<char[]>(kChunk);
    std::string line;
    bool overlong = false;
    size_t number = 0;
    Control control;
    auto deliver = [&]() {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (block)
            block(line, control, ++number);
        line.clear();
        overlong = false;
        return !control.ended();
    };
    for (;;) {
        ssize_t n = ::read(fd.get(), chunk.get(), kChunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        const char* p = chunk.get();
        const char* end = p + n;
        while (p < end) {
            const char* newline = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
            const char* stop = newline ? newline : end;
            if (!overlong) {
                // A line of more than 1 MiB starting at a chunk's start fills `line` in sixteen
                // chunks; with the next, `room` is 0, so `overlong` is set and bytes are skipped
                // up to the newline.
                size_t room = kMaxLineLength - line.size();
                size_t take = std::min(room, static_cast<size_t>(stop - p));
                line.append(p, take);
                overlong = take < static_cast<size_t>(stop - p);
            }
            p = stop;
            if (newline) {
                ++p;
                if (!deliver())
                    return true;
            }
        }
    }
    // A file ending in "\n" leaves nothing here, so no extra empty line is given.
    if (!line.empty())
        deliver();
    return true;
}
