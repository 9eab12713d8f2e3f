#include "common/TempFolder.h"
#include "online/ZipStream.h"

#include "common/TestLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace stdfs = std::filesystem;

// A fresh current folder and log for each test.
class ZipStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = stdfs::current_path();
        folder = testfs::MakeTempFolder("zip");
        stdfs::current_path(folder);
    }
    void TearDown() override {
        stdfs::current_path(saved);
        testfs::RemoveTempFolder(folder);
    }
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : stdfs::directory_iterator(folder))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    bool Logged(const std::string& error) const {
        for (const std::string& line : log.Lines())
            if (line.ends_with("ERROR !!! " + error)) return true;
        return false;
    }

    TestLog log;
    stdfs::path saved;
    std::string folder;
};

TEST_F(ZipStreamTest, PackedBytesUnpackToThemAndLeaveNoFile) {
    for (std::string text : {std::string(), std::string("a"), std::string(100000, 'z'),
                             std::string("\0\xFF\x01 binary", 10)}) {
        std::string stream = text;
        CompressStream(stream);
        ASSERT_GE(stream.size(), 2u);
        EXPECT_EQ(uint8_t(stream[0]), 0x78); // a zlib stream
        EXPECT_EQ(uint8_t(stream[1]), 0xDA); // at the best compression
        EXPECT_TRUE(DecompressStream(stream));
        EXPECT_EQ(stream, text);
    }
    EXPECT_TRUE(Entries().empty());
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ZipStreamTest, DataThatAreNoCompleteZlibStreamDoNotUnpack) {
    std::string packed = "payload";
    CompressStream(packed);
    for (std::string bad :
         {std::string(), std::string("not zlib"), packed.substr(0, packed.size() - 1)}) {
        EXPECT_FALSE(DecompressStream(bad));
        EXPECT_EQ(bad, "");
    }
    EXPECT_TRUE(Logged("mydezip"));
    std::string followed = packed + "tail"; // what follows the stream's end is not read
    EXPECT_TRUE(DecompressStream(followed));
    EXPECT_EQ(followed, "payload");
}

TEST_F(ZipStreamTest, AFileOfTheTemporaryNameIsReplacedAndALinkNotFollowed) {
    std::ofstream("1.tmp") << "old";
    std::string outside = folder + "/outside";
    std::ofstream(outside) << "keep";
    stdfs::create_symlink(outside, "1_.tmp");
    std::string stream = "text";
    CompressStream(stream);
    EXPECT_TRUE(DecompressStream(stream));
    EXPECT_EQ(stream, "text");
    EXPECT_EQ(Entries(), std::vector<std::string>{"outside"});
    std::ifstream in(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
}

TEST_F(ZipStreamTest, ATemporaryFileThatCannotBeMadeFailsThePacking) {
    stdfs::create_directories("1.tmp/full");
    stdfs::create_directories("1_.tmp/full");
    std::string stream = "text";
    CompressStream(stream);
    EXPECT_EQ(stream, "text");
    EXPECT_TRUE(Logged("myzip"));
    std::string packed;
    ASSERT_TRUE(ZCompress("text", packed));
    EXPECT_FALSE(DecompressStream(packed));
    EXPECT_EQ(packed, "");
    EXPECT_TRUE(Logged("mydezip"));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"1.tmp", "1_.tmp"})); // no stray file
}

} // namespace
