#include "QmResources.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(DataPath, ExtensionBecomesTheUpperCaseFolderAndTheNameKeepsItsCase)
{
    EXPECT_EQ(dataPath("FILE017.DAT"), "./game/DAT/FILE017.DAT");
    EXPECT_EQ(dataPath("file003.bgz"), "./game/BGZ/file003.bgz");
    EXPECT_EQ(dataPath("data960x600/960x600_p02.bgz"), "./game/BGZ/data960x600/960x600_p02.bgz");
}

TEST(LoadRawFile, MissingFileLeavesTheDestinationAndLongFileIsCut)
{
    qmtest::TempDir dir;
    qmtest::ScopedChdir cd(dir.path());
    std::array<uint8_t, 4> dest{9, 9, 9, 9};
    EXPECT_FALSE(loadRawFile("FILE001.DAT", dest));
    EXPECT_EQ(dest, (std::array<uint8_t, 4>{9, 9, 9, 9}));

    std::filesystem::create_directories("game/DAT");
    std::ofstream("game/DAT/FILE001.DAT", std::ios::binary) << "abcdefgh";
    EXPECT_TRUE(loadRawFile("FILE001.DAT", dest));
    EXPECT_EQ(dest, (std::array<uint8_t, 4>{'a', 'b', 'c', 'd'}));
}

} // namespace
