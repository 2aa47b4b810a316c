/*
 * Streams one descriptor into another as gzip, holding one input and one output buffer of 256 KiB
 * whatever the file size. Reading starts at the input's current offset, and both descriptors stay
 * open for the caller. A failure can leave partial output behind.
 */
#include <Services/GzipFileCompressor.h>

#include <cerrno>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

constexpr size_t kChunk = 256 * 1024;
constexpr int kGzipWindowBits = 15 + 16;   // a gzip header and trailer around the deflate stream

// write may take fewer bytes than asked: if 100,000 of 262,144 are taken, the loop goes on with
// the remaining 162,144.
bool writeAll(int fd, const unsigned char* bytes, size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}

int services::GzipFileCompressor::compressFile(int inputFd, int outputFd, int level)
{
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return 1;
    std::vector<unsigned char> in(kChunk), out(kChunk);
    int result = 0;
    int flush = Z_NO_FLUSH;
    while (flush != Z_FINISH && result == 0) {
        ssize_t n = ::read(inputFd, in.data(), in.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result = 2;
            break;
        }
        // End of input still needs a pass with Z_FINISH to flush pending data and write the
        // trailer, so an empty file also becomes a complete gzip stream.
        flush = n == 0 ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = in.data();
        stream.avail_in = static_cast<uInt>(n);
        // A full output buffer may mean more is pending, so deflate is called again; room left
        // over means this input is used up.
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            int status = deflate(&stream, flush);
            if (status == Z_STREAM_ERROR) {
                result = 3;
                break;
            }
            if (!writeAll(outputFd, out.data(), out.size() - stream.avail_out)) {
                result = 4;
                break;
            }
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return result;
}
