/*
 * Compresses through unlinked temporary files and unpacks the result to compare it with the input,
 * then checks that a failing descriptor on either side gives a non-zero code. Descriptors share
 * one offset for reading and writing, so files are rewound before being read.
 */
#include <Services/testing/Gunzip.h>
#include <Services/GzipFileCompressor.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

std::string readAll(int fd)
{
    std::string out;
    char buffer[65536];
    ::lseek(fd, 0, SEEK_SET);
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<size_t>(n));
    return out;
}

// Unlinking at once removes the name while the data lives until the descriptor is closed, so no
// file is left behind even when a test fails.
int tempFile()
{
    char name[] = "/tmp/gzip-test-XXXXXX";
    int fd = ::mkstemp(name);
    ::unlink(name);
    return fd;
}

}

TEST(GzipFileCompressor, RoundTripsContentsOfAnySize)
{
    // At least 3 MiB is twelve 256 KiB chunks, so the compressor has to go round its read loop
    // many times.
    std::string big;
    for (int i = 0; big.size() < 3 * 1024 * 1024; ++i)
        big += "record " + std::to_string(i * 7919 % 10007) + "|";
    for (const std::string& contents : {std::string(), std::string("x"), big}) {
        int in = tempFile(), out = tempFile();
        ASSERT_EQ(::write(in, contents.data(), contents.size()), static_cast<ssize_t>(contents.size()));
        ::lseek(in, 0, SEEK_SET);
        EXPECT_EQ(services::GzipFileCompressor::compressFile(in, out, 3), 0);
        std::string compressed = readAll(out);
        ASSERT_GE(compressed.size(), 2u);
        EXPECT_EQ(static_cast<unsigned char>(compressed[0]), 0x1f) << "gzip magic";
        EXPECT_EQ(static_cast<unsigned char>(compressed[1]), 0x8b);
        EXPECT_EQ(gunzip(compressed), contents) << contents.size();
        ::close(in);
        ::close(out);
    }
}

TEST(GzipFileCompressor, ReadAndWriteFailuresAreReported)
{
    int out = tempFile();
    EXPECT_NE(services::GzipFileCompressor::compressFile(-1, out, 3), 0) << "unreadable input";
    int in = tempFile();
    ASSERT_EQ(::write(in, "abc", 3), 3);
    ::lseek(in, 0, SEEK_SET);
    // Opened for reading only, so write fails on it; the input is readable, which leaves the
    // output as the cause.
    int readOnly = ::open("/dev/null", O_RDONLY);
    EXPECT_NE(services::GzipFileCompressor::compressFile(in, readOnly, 3), 0) << "unwritable output";
    ::close(in);
    ::close(out);
    ::close(readOnly);
}
