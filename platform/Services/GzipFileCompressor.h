// Services/GzipFileCompressor.h
#pragma once

namespace services {

// The platform's file compression: deflates an open input file into an open output file in gzip form, streaming.
class GzipFileCompressor {
public:
    static constexpr int kDefaultLevel = 6;

    // 0 on success; otherwise a non-zero code (a read, write or compressor failure). `level` 1 (fastest) to 9.
    static int compressFile(int inputFd, int outputFd, int level);
};

}
