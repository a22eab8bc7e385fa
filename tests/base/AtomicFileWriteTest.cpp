#include "AtomicFileWrite.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

void writeFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

mode_t permissions(const fs::path& path)
{
    struct stat file {};
    EXPECT_EQ(::stat(path.c_str(), &file), 0);
    return file.st_mode & 07777;
}

// The names in a folder.
std::set<std::string> names(const fs::path& folder)
{
    std::set<std::string> result;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        result.insert(entry.path().filename().string());
    }
    return result;
}

class AtomicFileWrite : public ::testing::Test {
protected:
    qmtest::TempDir dir;
    const fs::path file = dir / "settings.xml";
};

TEST_F(AtomicFileWrite, WritersAtTheSameTimeAlwaysLeaveOneWritersWholeFile)
{
    // Each writer writes its own letter many times while a reader checks that
    // every state of the file is one complete content.
    constexpr int kWriters = 4;
    constexpr int kRounds = 40;
    constexpr size_t kSize = 64 * 1024;
    writeFile(file, std::string(kSize, 'a'));
    std::atomic<int> running{kWriters};
    std::atomic<int> failures{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            const std::string content(kSize, static_cast<char>('a' + w));
            for (int round = 0; round < kRounds; ++round) {
                failures += writeFileAtomically(file.string(), content) != 0;
            }
            --running;
        });
    }
    int torn = 0;
    while (running > 0) {
        const std::string seen = readFile(file);
        torn += seen.size() != kSize || seen.find_first_not_of(seen[0]) != std::string::npos;
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(names(dir.path()), std::set<std::string>{"settings.xml"});
}

TEST_F(AtomicFileWrite, TheNewFileKeepsTheOldOnesModeAndANewFileFollowsTheUmask)
{
    writeFile(file, "old");
    ::chmod(file.c_str(), 0640);
    ASSERT_EQ(writeFileAtomically(file.string(), "new"), 0);
    EXPECT_EQ(readFile(file), "new");
    EXPECT_EQ(permissions(file), 0640u);

    const fs::path fresh = dir / "fresh.xml";
    const mode_t saved = ::umask(027);
    const int written = writeFileAtomically(fresh.string(), "new");
    ::umask(saved);
    ASSERT_EQ(written, 0);
    EXPECT_EQ(permissions(fresh), 0640u);
}

TEST_F(AtomicFileWrite, AReadOnlyFileOrOneThatIsNoRegularFileIsLeftAlone)
{
    // Read-only for its owner: refused even where the process could write it.
    writeFile(file, "old");
    ::chmod(file.c_str(), 0444);
    EXPECT_EQ(writeFileAtomically(file.string(), "new"), EACCES);
    EXPECT_EQ(readFile(file), "old");
    EXPECT_EQ(permissions(file), 0444u);

    const fs::path fifo = dir / "fifo.xml";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_EQ(writeFileAtomically(fifo.string(), "new"), EINVAL);
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(names(dir.path()), (std::set<std::string>{"fifo.xml", "settings.xml"}));
}

TEST_F(AtomicFileWrite, StaleTemporariesAreRemovedAndOnesInUseAreKept)
{
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    auto temporary = [&](const std::string& name, bool stale) {
        writeFile(dir / name, "partial");
        if (stale) {
            fs::last_write_time(dir / name, old);
        }
    };
    temporary("settings.xml.tmp", true);
    temporary("settings.xml.tmp.Ab12Cd", true);
    temporary("settings.xml.tmp.Fresh1", false);
    temporary("settings.xml.tmp.Locked", true);
    temporary("settings.xml.tmpx", true);
    temporary("other.xml.tmp.Ab12Cd", true);
    const int locked = ::open((dir / "settings.xml.tmp.Locked").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(locked, LOCK_EX), 0);

    ASSERT_EQ(writeFileAtomically(file.string(), "new"), 0);
    ::close(locked);
    EXPECT_EQ(names(dir.path()),
              (std::set<std::string>{"other.xml.tmp.Ab12Cd", "settings.xml", "settings.xml.tmp.Fresh1",
                                     "settings.xml.tmp.Locked", "settings.xml.tmpx"}));
}

TEST_F(AtomicFileWrite, AWriteThatFailsHalfWayKeepsTheOldFileAndRemovesItsTemporary)
{
    // Files may not grow past 16 bytes: the write of the content fails.
    writeFile(file, "old");
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const int error = writeFileAtomically(file.string(), std::string(1000, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(readFile(file), "old");
    EXPECT_EQ(names(dir.path()), std::set<std::string>{"settings.xml"});
}

} // namespace
