/*
 * Builds a temporary folder with one ordinary file and one FIFO, then checks which NAME=FILE
 * arguments are accepted and what the resulting assets answer. A table covers malformed arguments
 * and paths that cannot serve as files. After that, one known and one unknown name are requested
 * to check the bytes, the empty answer and the log of names.
 */
#include <sim/orrin/AssetFiles.h>

#include <Core/Semaphore.h>
#include <Core/TempFiles.h>
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

// Makes the asynchronous request blocking. The wait has no time limit, so `answer`, captured by
// reference, is still alive when the completion writes to it.
std::optional<core::Data> ask(AssetFiles& assets, const std::string& name)
{
    auto done = core::Semaphore::create();
    std::optional<core::Data> answer;
    // The semaphore is captured by value so that it outlives a signal() still finishing after this
    // function has returned.
    assets.getAsset(name, [&, done](std::optional<core::Data> data) {
        answer = std::move(data);
        done->signal();
    });
    done->wait();
    return answer;
}

}

TEST(AssetFiles, NamedFilesAnswerTheirNamesOnly)
{
    // mkdtemp() writes the final name over the X's, so this has to be a writable array.
    char folder[] = "/tmp/orrin-assets-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string sheet = std::string(folder) + "/sheet.png";
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // anything reads it.
    std::ofstream(sheet) << "sprite bytes";
    const std::string fifo = std::string(folder) + "/fifo";
    // Nothing opens the writing end, so a blocking open for reading would hang the test here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    struct Case {
        std::vector<std::string> arguments;
        const char* error;   // nullptr: accepted
    };
    const Case cases[] = {
        {{"buttons.png=" + sheet}, nullptr},
        {{}, nullptr},
        {{"buttons.png"}, "expected NAME=FILE"},
        {{"=" + sheet}, "expected NAME=FILE"},
        {{"buttons.png="}, "expected NAME=FILE"},
        {{"a=" + std::string(folder) + "/missing.png"}, "cannot open it"},
        {{"a=" + std::string(folder)}, "not a regular file"},
        {{"a=" + fifo}, "not a regular file"},
    };
    for (const auto& c : cases) {
        std::string error;
        auto assets = AssetFiles::fromArguments(c.arguments, &error);
        if (!c.error) {
            EXPECT_NE(assets, nullptr) << error;
        } else {
            EXPECT_EQ(assets, nullptr);
            // Looks for a part of the message only, since the full text includes the random folder
            // name.
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }

    std::string error;
    auto assets = AssetFiles::fromArguments({"buttons.png=" + sheet}, &error);
    ASSERT_NE(assets, nullptr);
    auto data = ask(*assets, "buttons.png");
    ASSERT_TRUE(data);
    EXPECT_EQ(std::string(data->view()), "sprite bytes");
    EXPECT_FALSE(ask(*assets, "other.png"));
    EXPECT_EQ(assets->asked(), (std::vector<std::string>{"buttons.png", "other.png"}));
    std::filesystem::remove_all(folder);
}
