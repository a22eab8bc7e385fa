#pragma once

// What the menu screens' tests share: a headless director with the null
// renderer, a resource folder of generated pictures and credits texts, an
// empty settings store, the menu strings, the menu sounds made by a recording
// audio manager, and the pointer moves.

#include "MenuSounds.h"
#include "MenuToolkit.h"
#include "QmLog.h"
#include "ScreenLinks.h"
#include "SettingsFixture.h"
#include "StringsLoader.h"
#include "TempDir.h"
#include "audio/AudioMgr.h"
#include "audio/AudioPlayer.h"
#include "qmdata/PictureWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace menutest {

// A player that only writes down what it is asked to do, as
// "<file> <operation>" lines into its manager's log.
class RecordingPlayer : public AudioPlayer {
public:
    RecordingPlayer(std::vector<std::string>& log, std::string file) : log_(log), file_(std::move(file)) {}

    void load(const char*) override {}
    void loadFromMemory(const void*, int) override {}
    void unload() override {}
    void play() override
    {
        note("play");
        playing_ = true;
    }
    void pause() override {}
    void stop() override
    {
        note("stop");
        playing_ = false;
    }
    void setFrequency(float hz) override
    {
        note("frequency " + std::to_string(static_cast<int>(hz)));
        frequency_ = hz;
    }
    float frequency() const override { return frequency_; }
    void setVolume(float) override {}
    float volume() const override { return 1; }
    void setGain(float) override {}
    void setLoop(bool loop) override
    {
        note(loop ? "loop on" : "loop off");
        loop_ = loop;
    }
    void setSpeed(float) override {}
    bool isLoop() const override { return loop_; }
    bool isPlaying() const override { return playing_; }
    bool isPaused() const override { return false; }
    uint32_t position() const override { return 0; }
    void setPosition(uint32_t) override {}

    // The sound ran to its end.
    void end() { playing_ = false; }

private:
    void note(const std::string& operation) { log_.push_back(file_ + " " + operation); }

    std::vector<std::string>& log_;
    std::string file_;
    float frequency_ = -1;
    bool playing_ = false;
    bool loop_ = false;
};

// Creates recording players, registered as the real manager does; it owns
// them, so forgetting the menu players frees nothing twice.
class RecordingAudioMgr : public AudioMgr {
public:
    void init() override {}
    void releaseAll() override {}
    AudioPlayer* createPlayerWithFile(const char* path, int) override
    {
        log.push_back(std::string("create ") + path);
        players.push_back(std::make_unique<RecordingPlayer>(log, path));
        addPlayer(players.back().get());
        return players.back().get();
    }
    AudioPlayer* createPlayer() override { return createPlayerWithFile("", 0); }
    void destroyPlayer(AudioPlayer*) override {}
    void setFlag(bool) override {}
    void stopAll() override {}
    void pauseEvery() override {}

    std::vector<std::string> log;
    std::vector<std::unique_ptr<RecordingPlayer>> players;
};

class MenuScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        baseline = cocos2d::CCObject::liveObjectCount();
        cocos2d::CCFileUtils::setResourcePath(resources.path().c_str());
        setLogSink([this](const std::string& line) { logLines.push_back(line); });
        ASSERT_TRUE(StringsLoader::instance()->load(QM_SOURCE_DIR "/ressources/strings/qm_strings_en.xml"));
        StringsLoader::instance()->loadLanguage(0);
        setMenuAudioManager(&audio);
        setMenuPointer({[this](int x, int y) { warps.emplace_back(x, y); }, [this] { cursor.push_back("show"); },
                        [this] { cursor.push_back("hide"); }});
        useWindow(1280, 720);
        logLines.clear();
    }

    void TearDown() override
    {
        cocos2d::CCDirector::sharedDirector()->purgeDirector();
        view.reset();
        forgetMenuSoundPlayers();
        setMenuAudioManager(nullptr);
        setMenuSoundHooks({});
        setMenuPointer({});
        setLogSink(nullptr);
        cocos2d::CCFileUtils::setResourcePath("");
        EXPECT_EQ(cocos2d::CCObject::liveObjectCount(), baseline) << "engine objects left alive";
    }

    void useWindow(float width, float height)
    {
        view = std::make_unique<cocos2d::CCHeadlessView>(width, height);
        cocos2d::CCDirector::sharedDirector()->setOpenGLView(view.get());
    }

    void picture(const std::string& file, int width, int height)
    {
        const std::filesystem::path path = resources / file;
        std::filesystem::create_directories(path.parent_path());
        qmdata::writeFile(path, encodedPicture(width, height));
    }

    // Encoding the large backgrounds is the slow part: each size once.
    static const qmdata::Bytes& encodedPicture(int width, int height)
    {
        static std::map<std::pair<int, int>, qmdata::Bytes> pictures;
        qmdata::Bytes& png = pictures[{width, height}];
        if (png.empty()) {
            png = qmdata::pngPicture(width, height, 40, 60, 80);
        }
        return png;
    }

    // The pictures of both screens: a background of each size, the items
    // with their rollover pictures.
    void menuPictures()
    {
        for (int height : {1024, 720, 960, 600, 768, 800}) {
            const std::string size = "1280x" + std::to_string(height);
            picture("ressources/backgrounds/qm_bg_ppal_" + size + ".png", 1280, height);
        }
        const std::pair<const char*, std::pair<int, int>> items[] = {{"qm_main_button", {300, 60}},
                                                                     {"qm_credits", {100, 40}},
                                                                     {"qm_facebook", {80, 30}},
                                                                     {"qm_back", {200, 120}}};
        for (const auto& [name, size] : items) {
            picture(std::string("ressources/items/") + name + ".png", size.first, size.second);
            picture(std::string("ressources/items/") + name + "_roll.png", size.first, size.second);
        }
    }

    void text(const std::string& file, const std::string& content)
    {
        const std::filesystem::path path = resources / file;
        std::filesystem::create_directories(path.parent_path());
        qmdata::writeFile(path, content);
    }

    // Runs the layer as the only child of the running scene and lets one
    // frame pass, so that it is on stage.
    template <class Screen> Screen* show(Screen* screen)
    {
        EXPECT_NE(screen, nullptr);
        changeScene(screen, true);
        frame();
        return screen;
    }

    static void frame() { cocos2d::CCDirector::sharedDirector()->mainLoopWithDelta(1.0f / 60); }

    // The only child of the running scene.
    static cocos2d::CCNode* runningLayer()
    {
        cocos2d::CCScene* scene = cocos2d::CCDirector::sharedDirector()->getRunningScene();
        if (scene == nullptr || scene->getChildrenCount() != 1) {
            return nullptr;
        }
        return dynamic_cast<cocos2d::CCNode*>(scene->getChildren()->objectAtIndex(0));
    }

    static cocos2d::CCUserDefault* settings() { return cocos2d::CCUserDefault::sharedUserDefault(); }

    qmtest::SettingsFixture settingsFile;
    qmtest::TempDir resources;
    std::unique_ptr<cocos2d::CCHeadlessView> view;
    RecordingAudioMgr audio;
    std::vector<std::string> logLines;
    std::vector<std::pair<int, int>> warps;
    std::vector<std::string> cursor;
    int baseline = 0;
};

// The same over the demo data set, written once for the suite.
class MenuDemoDataTest : public MenuScreenTest {
protected:
    void SetUp() override
    {
        MenuScreenTest::SetUp();
        cocos2d::CCFileUtils::setResourcePath(data().path().c_str());
    }

    // The demo data set, written once for the test program.
    static const qmtest::TempDir& data() { return qmtest::sharedDemoData(QM_DEMO_DATA_PATH); }
};

} // namespace menutest
