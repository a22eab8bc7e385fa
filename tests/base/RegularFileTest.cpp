/*
 * Checks that opening and reading by path accepts regular files, also through links, and turns
 * away folders, FIFOs and devices without blocking. Each kind of path goes through the reader and
 * the stream opener, which must agree on the result. Calls that could wait on a FIFO run inside
 * FifoWatch, so a blocked open shows as a failed check. Reading also has a byte limit, tested
 * around the size of a large file.
 */
#include "RegularFile.h"

#include "FifoWatch.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(RegularFile, EveryKindOfPathGivesItsResultWithoutWaiting)
{
    qmtest::TempDir dir;
    std::ofstream(dir / "file", std::ios::binary) << "0123456789";
    std::ofstream(dir / "empty").close();
    std::ofstream(dir / "plain").close();
    fs::create_directory(dir / "folder");
    ASSERT_TRUE(qmtest::FifoWatch::make(dir / "fifo"));
    fs::create_symlink(dir / "fifo", dir / "link to fifo");
    fs::create_symlink(dir / "file", dir / "link to file");

    // A path below a regular file ("plain/below") cannot exist and counts as missing, while a link
    // is judged by what it leads to.
    const struct {
        fs::path path;
        FileOpen result;
        std::string bytes;
    } cases[] = {
        {dir / "file", FileOpen::kOpened, "0123456789"},
        {dir / "link to file", FileOpen::kOpened, "0123456789"},
        {dir / "empty", FileOpen::kOpened, ""},
        {dir / "missing", FileOpen::kMissing, ""},
        {dir / "plain" / "below", FileOpen::kMissing, ""},
        {dir / "folder", FileOpen::kNotRegular, ""},
        {dir / "fifo", FileOpen::kNotRegular, ""},
        {dir / "link to fifo", FileOpen::kNotRegular, ""},
        {"/dev/null", FileOpen::kNotRegular, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        // Starts filled, so a call that fails without emptying the buffer is noticed.
        std::string bytes = "left over";
        FileOpen result = FileOpen::kOpened;
        EXPECT_FALSE(qmtest::FifoWatch::heldUp([&] { result = readRegularFile(c.path, 100, bytes); }));
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(bytes, c.bytes);
        FileOpen streamResult = FileOpen::kOpened;
        EXPECT_EQ(openRegularStream(c.path, &streamResult) != nullptr, c.result == FileOpen::kOpened);
        EXPECT_EQ(streamResult, c.result);
    }
    // Opened for appending: a FIFO without a reader and a folder are refused
    // without waiting, a missing file is created, an existing one kept.
    for (const char* name : {"fifo", "folder"}) {
        OpenedFile opened;
        EXPECT_FALSE(qmtest::FifoWatch::heldUp(
            [&] { opened = openRegularFile((dir / name).string(), O_WRONLY | O_CREAT | O_APPEND); }));
        EXPECT_EQ(opened.result, FileOpen::kNotRegular) << name;
        // A negative descriptor means that no open file is held after the refusal.
        EXPECT_LT(opened.file.get(), 0) << name;
    }
    EXPECT_EQ(openRegularFile((dir / "new").string(), O_WRONLY | O_CREAT | O_APPEND).result, FileOpen::kOpened);
    EXPECT_TRUE(fs::is_regular_file(dir / "new"));
    EXPECT_EQ(openRegularFile((dir / "file").string(), O_WRONLY | O_CREAT | O_APPEND).result, FileOpen::kOpened);
    // The ten bytes are still there: opening to append must not cut the file.
    EXPECT_EQ(fs::file_size(dir / "file"), 10u);
}

TEST(RegularFile, AReadStopsAtTheLimit)
{
    qmtest::TempDir dir;
    const std::string large(70000, 'x');
    std::ofstream(dir / "large", std::ios::binary) << large;
    std::string bytes;
    // The limit cuts the result without an error: 69999 gives 69999 bytes, and 1 << 20 gives all
    // 70000. The same buffer serves each round, so a read must replace its content and not add to
    // it.
    for (size_t limit : {size_t{0}, size_t{1}, size_t{4096}, size_t{69999}, size_t{70000}, size_t{1} << 20}) {
        ASSERT_EQ(readRegularFile(dir / "large", limit, bytes), FileOpen::kOpened);
        EXPECT_EQ(bytes.size(), std::min(limit, large.size())) << limit;
    }
    // A file that reports no size (as those of /proc do) is read to its end.
    ASSERT_EQ(readRegularFile("/proc/self/status", 1u << 20, bytes), FileOpen::kOpened);
    EXPECT_NE(bytes.find("Name:"), std::string::npos);
}

} // namespace
