// The game object driven from a worker thread as the host drives it, while the
// main thread stops it: the stop clears the input that the worker is feeding
// and the VM is reading, without a data race.
#include "CCUserDefault.h"
#include "CQmInterface.h"
#include "QmEngine.h"
#include "QmGameState.h"
#include "QmMainThreadQueue.h"
#include "QuillmereGame.h"
#include "TempDir.h"
#include "fmod_standin.h"
#include "qmdata/BytecodeBuilder.h"
#include "qmdata/ResourceWriter.h"
#include "qmdata/TextFileWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace {

TEST(GameObjectThreads, StopOnTheMainThreadWhileTheWorkerFeedsKeysAndRunsFrames)
{
    qmtest::TempDir dir;
    qmtest::ScopedChdir chdir(dir.path());
    ASSERT_EQ(FMOD_Standin_SelectOutput(FMOD_STANDIN_OUTPUT_LOOPBACK_MANUAL), FMOD_OK);
    std::filesystem::remove(cocos2d::CCUserDefault::getXMLFilePath());
    cocos2d::CCUserDefault::purgeSharedUserDefault();
    qmdata::writeTextFile(dir.path(), "EN", {"hello"});
    qmdata::BytecodeBuilder b;
    auto loop = b.here();
    b.updateDisplay(0xFF);
    b.yield();
    b.jump(loop);
    qmdata::writePart(dir.path(), 16002, qmdata::PaletteBank{}, b.finish(), qmdata::Bytes(16, 0));

    QuillmereGame game;
    QmGameState& state = QmGameState::instance();
    game.start("quilme", 44100);
    state.startAt(16002, 0, 1);
    ASSERT_NE(currentInterface, nullptr);

    constexpr int kFrames = 300;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int frame = 0; frame < kFrames; ++frame) {
            game.setButtons(1, (frame & 1) != 0 ? PadRight | BtnA : 0);
            game.setButtons(2, 0);
            game.runFrame(true, 1, 1);
        }
        game.pause();
        done.store(true);
    });
    while (!done.load()) {
        game.stop();
    }
    worker.join();
    game.setButtons(1, BtnA);
    game.stop();
    for (const EngineKeyRecord& key : engineKeys) {
        EXPECT_EQ(key.held.load(), 0);
    }
    state.resetGame();
    QmMainThreadQueue::instance().clear();
}

} // namespace
