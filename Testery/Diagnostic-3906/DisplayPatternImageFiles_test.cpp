/*
 * Checks the naming table and what create and write leave on disk. The disk tests first make a
 * TemporaryWatchRoot, under which the watch paths given to create are found, and then look at
 * modes and contents through host paths with plain stat and streams.
 */
#include <Core/TemporaryWatchRoot.h>
#include <Core/Uuid.h>
#include <Testery/Diagnostic-3906/DisplayPatternImageFiles.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

TEST(DisplayPatternImageFiles, OnlyAPlainExtensionOfTheLastComponentIsUsed)
{
    struct Case {
        const char* name;
        const char* extension;
    };
    // "a.0123456789" has exactly 10 characters after its dot and passes; the next row has 11 and
    // gives none. In "a.png/x" the dot belongs to a folder, so the last component "x" has no
    // extension.
    const Case cases[] = {
        {"grid.png", "png"},       {"white.jpg", "jpg"},        {"a.b.c.PNG", "PNG"},
        {"a.png/x", ""},           {"dir.d/pic.png", "png"},    {"x.", ""},
        {".png", ""},              {"noextension", ""},         {"../..", ""},
        {"a.p g", ""},             {"a.png/../../etc", ""},     {"a.0123456789", "0123456789"},
        {"a.01234567890", ""},     {"a.p\xC3\xA9g", ""},        {"", ""},
        {"a.png\n", ""},           {"a/", ""},                  {"a.tar.gz", "gz"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DisplayPatternImageFiles::extensionForAssetName(c.name), c.extension) << c.name;
        // A refused extension must leave exactly "ID", without a trailing dot.
        const std::string expected = std::string("ID") + (*c.extension ? std::string(".") + c.extension : "");
        EXPECT_EQ(DisplayPatternImageFiles::fileNameForAsset(c.name, "ID"), expected) << c.name;
    }
}

TEST(DisplayPatternImageFiles, EachRunWritesPrivateFilesInAPrivateFolderOfItsOwn)
{
    core::TemporaryWatchRoot root;
    // Two folders made one after the other must differ, or two runs would share their files.
    auto first = DisplayPatternImageFiles::create(nullptr);
    auto second = DisplayPatternImageFiles::create(nullptr);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->folder(), second->folder());
    EXPECT_EQ(first->folder().rfind("/tmp/com.tamber.Diagnostics.displaypattern.", 0), 0u) << first->folder();
    struct stat st {};
    ASSERT_EQ(::stat(first->hostFolder().c_str(), &st), 0);
    // The mask keeps only the permission bits, since st_mode also holds the file type.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const std::string path = first->newPathForAsset("grid.png");
    const std::string name = path.substr(path.rfind('/') + 1);
    EXPECT_EQ(path.substr(0, path.rfind('/')), first->hostFolder());
    // A UUID's text has 36 characters and ".png" adds 4, so nothing of "grid" is left in the file
    // name.
    ASSERT_EQ(name.size(), 36u + 4u);
    EXPECT_TRUE(core::Uuid::isValidText(name.substr(0, 36))) << name;
    // The same asset name gives another path on the next call, so a name listed twice does not
    // overwrite its first copy.
    EXPECT_NE(first->newPathForAsset("grid.png"), path);

    ASSERT_TRUE(DisplayPatternImageFiles::write(path, core::Data::fromString("pixels"), nullptr));
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::ifstream in(path);
    std::string contents((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(contents, "pixels");
}

TEST(DisplayPatternImageFiles, AFolderThatCannotBeMadeOrWrittenGivesAnError)
{
    core::TemporaryWatchRoot root;
    // A plain file stands where a folder is needed, so nothing can be made beneath it; create
    // meets it by its watch path and write by its host path.
    std::ofstream(root.hostPath() + "/blocker") << "a file, not a folder";
    core::ErrorPtr error;
    EXPECT_EQ(DisplayPatternImageFiles::create(&error, "/blocker"), nullptr);
    EXPECT_TRUE(error);

    core::ErrorPtr writeError;
    EXPECT_FALSE(DisplayPatternImageFiles::write(root.hostPath() + "/blocker/inner.png", core::Data::fromString("x"),
                                                 &writeError));
    EXPECT_TRUE(writeError);
}
