// platform/Vexbase/VBTextFile.h
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Reads a text file line by line, streaming (any size). Lines come without their "\n" (and without a "\r"
// before it); a line longer than kMaxLineLength is cut to that length and the rest of it passed over.
class VBTextFile {
public:
    static constexpr size_t kMaxLineLength = 1 << 20;

    // What the block gets to stop the reading.
    class Control {
    public:
        void end() { m_ended = true; }
        bool ended() const { return m_ended; }

    private:
        bool m_ended = false;
    };
    using LineBlock = std::function<void(std::string_view line, Control& control, size_t lineNumber)>;

    explicit VBTextFile(std::string hostPath) : m_path(std::move(hostPath)) {}
    static VBTextFile initWithFilePath(std::string hostPath) { return VBTextFile(std::move(hostPath)); }

    const std::string& path() const { return m_path; }

    // Calls the block for each line, numbered from 1, until it calls `end`. False when the file cannot be
    // opened or a read fails (the lines read before a failure have been given).
    bool enumerateUsingBlock(const LineBlock& block) const;

private:
    std::string m_path;
};
