/*
 * Runs small bytecode games through the process-wide game state and checks that saves, loads and
 * the progression file keep what they should. A fixture writes a game part into a temporary
 * folder, starts it, steps it with update and takes snapshots, which are slot files read back as
 * bytes. Equal bytes mean equal state, so most tests compare snapshots taken before and after a
 * load or a refused load. The game state and its folder outlive each test, so the fixtures remove
 * their files and detach the log sink when they end.
 */
#include "CCUserDefault.h"
#include "CQmInterface.h"
#include "QmEngine.h"
#include "QmGameState.h"
#include "QmHostServices.h"
#include "QmLog.h"
#include "QmSaveState.h"
#include "QmVideo.h"
#include "TempDir.h"
#include "audio/Qm_AudioMgr.h"
#include "fmod_standin.h"
#include "qmdata/BytecodeBuilder.h"
#include "qmdata/QmDataAudio.h"
#include "qmdata/ResourceWriter.h"
#include "qmdata/SaveStateFile.h"
#include "qmdata/TextFileWriter.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using qmdata::Bytes;

constexpr int kPart = 16001;
constexpr uint16_t kSoundId = 89; // a sound of the common table
constexpr uint16_t kIntroMusic = 7;

// A file that cannot be opened gives an empty result, not an error.
qmdata::Bytes readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& path, const Bytes& bytes)
{
    qmdata::writeFile(path, bytes);
}

// Two threads: thread 0 draws alternating pages and shows them, thread 1
// counts and yields; so the saved state holds distinct pages, a resume
// thread, counters and a palette.
Bytes demoPart(bool withSound = false)
{
    qmdata::BytecodeBuilder code;
    qmdata::BytecodeBuilder::Label counter = code.label();
    // The sounds come before the loop label, so they are started once and not again on each pass.
    if (withSound) {
        code.playSound(kSoundId, 3, 40, 1);
        code.playMusic(kIntroMusic);
    }
    // The label is used here before bind places it, further down behind thread 0's endless loop.
    code.requestThread(1, counter);
    code.selectPalette(1);
    qmdata::BytecodeBuilder::Label loop = code.here();
    // One pass holds two yields, so this counter rises by 1 for every two turns of thread 0, while
    // thread 1 adds 3 to its own on every turn. A save at an odd frame thus differs from one at an
    // even frame in more than its counters.
    code.addImmediate(0x10, 1);
    code.selectPage(1);
    code.fillPage(1, 3);
    code.updateDisplay(0xFF);
    code.yield();
    code.fillPage(0xFF, 5);
    code.copyPage(0xFE, 2);
    code.updateDisplay(0xFF);
    code.yield();
    code.jump(loop);
    code.bind(counter);
    code.addImmediate(0x20, 3);
    code.yield();
    code.jump(counter);
    return code.finish();
}

// A game started through the game state, as the program starts one.
class SaveStates : public ::testing::Test {
protected:
    // cd needs dir's path, so dir must stay declared first. state only refers to the one shared
    // instance, whose contents carry over from test to test.
    SaveStates() : cd(dir.path()), state(QmGameState::instance())
    {
        qmdata::PaletteBank bank;
        for (size_t p = 0; p < bank.palettes.size(); ++p) {
            for (size_t c = 0; c < bank.palettes[p].size(); ++c) {
                // Gives each colour of each palette its own value, such as 1 * 16 + 2 = 18 for
                // colour 2 of palette 1, so that a mixed-up palette shows.
                bank.palettes[p][c] = static_cast<uint16_t>(p * 16 + c);
            }
        }
        // The part and the text file must exist before newGame starts the part below.
        qmdata::writePart(dir.path(), kPart, bank, demoPart(), Bytes(64, 0));
        qmdata::writeTextFile(dir.path(), "EN", {"hello"});
        // Chosen before init, which sets up the audio. The tests with sound then move the audio on
        // themselves through FMOD_Standin_Render.
        EXPECT_EQ(FMOD_Standin_SelectOutput(FMOD_STANDIN_OUTPUT_LOOPBACK_MANUAL), FMOD_OK);
        setHostServices(&host);
        setLogSink([this](const std::string& line) { log.push_back(line); });
        state.init("quilme", 44100);
        state.beginRunning();
        game = newGame();
        folder = QmGameState::gameFolder();
    }
    ~SaveStates() override
    {
        // The game ends while the host services and the sink are still in place. Both belong to
        // this fixture, so they are detached before its members go away.
        state.resetGame();
        setLogSink(nullptr);
        setHostServices(nullptr);
        // The slots lie in the game folder, where a later test would find them. Removing a slot
        // that was not written is no error.
        for (int slot = 0; slot < qmsave::kSlotCount; ++slot) {
            fs::remove(slotPath(slot));
        }
    }

    CQmInterfaceEx* newGame()
    {
        // The start is framed by pause and resume. The returned pointer belongs to
        // state.gameInterface, so every caller stores it in game again after a new start.
        state.pause();
        state.startAt(kPart, 0, 1);
        state.resume();
        return state.gameInterface.get();
    }

    void run(int frames)
    {
        for (int frame = 0; frame < frames; ++frame) {
            state.update();
            // In a helper, a failed ASSERT leaves only the helper: the failure is recorded, but
            // the calling test goes on.
            ASSERT_TRUE(state.frameShown);
        }
    }

    fs::path slotPath(int slot) const { return fs::path(folder) / qmsave::slotFileName(slot); }

    // The running game as a save of the given slot.
    Bytes snapshot(int slot = 9)
    {
        // Saving is the way to look at the whole state at once. Slot 9, the default, is
        // overwritten on each call, so tests keep saves they want to load in other slots.
        state.saveStateToSlot(slot);
        return readBytes(slotPath(slot));
    }

    qmtest::TempDir dir;
    qmtest::ScopedChdir cd;
    QmGameState& state;
    QmNullHostServices host;
    CQmInterfaceEx* game = nullptr;
    std::string folder;
    std::vector<std::string> log;
};

TEST_F(SaveStates, SavedLoadedAndSavedAgainIsByteIdenticalAndPlaysOnTheSame)
{
    // Slot 3 is saved after frame 5 and slot 4 after frame 9. A fresh game that loads slot 3 must
    // save the same bytes at once, and the bytes of slot 4 after four more frames.
    run(5);
    // Each thread starts its turn with an empty stack, so only a save shows
    // the stack position.
    game->engine->stackPointer = 7;
    state.watcher.setField(QmProgressWatcher::kPoolTrigger, 2);
    const Bytes saved = snapshot(3);
    auto fields = qmdata::saveStateFields(saved);
    ASSERT_TRUE(fields);
    EXPECT_EQ(qmdata::fieldValue(saved, qmdata::saveField(*fields, "engine.currentPart")), kPart);
    EXPECT_EQ(qmdata::fieldValue(saved, qmdata::saveField(*fields, "interface.width")), 1280);

    run(4);
    const Bytes later = snapshot(4);

    // A new game first, so that what matches afterwards comes from the file and not from the old
    // run.
    game = newGame();
    ASSERT_TRUE(state.loadStateFromSlot(qmsave::slotFileName(3)));
    EXPECT_EQ(snapshot(5), saved);
    run(4);
    EXPECT_EQ(snapshot(6), later);
    EXPECT_TRUE(log.empty());
}

// The save state in memory is the slot file's content, and a load from bytes
// checks and applies it as a slot's load does.
TEST_F(SaveStates, StateBytesAreTheSlotFileAndLoadFromMemory)
{
    run(3);
    const Bytes saved = snapshot(3);
    const std::string bytes = state.stateBytes();
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), saved);
    // Moves the game past the saved point; otherwise a refused load that still applied something
    // could go unnoticed.
    run(2);
    const Bytes running = snapshot();

    // One byte short is enough for a refusal, and the name given here must turn up in the log
    // line.
    EXPECT_FALSE(state.loadState(saved.data(), saved.size() - 1, "the cut copy"));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("the cut copy"), std::string::npos) << log[0];
    EXPECT_EQ(snapshot(), running);

    ASSERT_TRUE(state.loadState(saved.data(), saved.size(), "the copy"));
    EXPECT_EQ(snapshot(), saved);
}

TEST_F(SaveStates, BadFilesChangeNothing)
{
    run(3);
    const Bytes good = snapshot(3);
    auto fields = *qmdata::saveStateFields(good);
    // Builds a damage step that overwrites one field. The step copies the name and value but
    // refers to fields, which therefore has to outlive the list of cases.
    auto with = [&](const std::string& name, uint32_t value) {
        return [&fields, name, value](Bytes& bytes) {
            qmdata::setFieldValue(bytes, qmdata::saveField(fields, name), value);
        };
    };
    // The minimum keeps resize from lengthening the file, which would be a different kind of
    // damage.
    auto truncated = [](size_t size) { return [size](Bytes& bytes) { bytes.resize(std::min(size, bytes.size())); }; };
    struct Case {
        std::string name;
        std::function<void(Bytes&)> damage;
    };
    // Each case breaks one thing in an otherwise good save. 0xFFFFFFFF is -1 in a signed 32-bit
    // field, so it tests the lower bound where a plain large number tests the upper one.
    std::vector<Case> cases = {
        {"empty", truncated(0)},
        {"cut in the first field", truncated(3)},
        {"cut in the pages", truncated(good.size() / 2)},
        {"cut before the music", truncated(good.size() - 4)},
        {"a byte too many", [](Bytes& bytes) { bytes.push_back(0); }},
        {"remaster flag", with("remastered", 2)},
        {"remaster flag below", with("remastered", 0xFFFFFFFF)},
        {"render size", with("interface.width", 1000)},
        {"render height", with("interface.height", 0)},
        {"chapter", with("interface.currentChapter", 36)},
        {"current part below", with("engine.currentPart", 15999)},
        {"current part above", with("engine.currentPart", 16010)},
        {"requested part", with("engine.requestedPart", 7)},
        {"video width", with("video.width", 640)},
        {"video scale", with("video.scaleY", 0x40000000)},
        {"back page", with("video.backPage", 4)},
        {"displayed page role", with("video.displayedPage", 0xFFFFFFFF)},
        {"work page", with("video.workPage", 0x80000000)},
        {"segment kind", with("video.segmentKind", 3)},
        {"segment offset", with("video.segmentOffset", 1)},
        {"stack position", with("engine.stackPosition", 514)},
        {"resume thread above", with("engine.resumeThread", 65)},
        {"resume thread below", with("engine.resumeThread", 0xFFFFFFFF)},
        {"displayed page", with("interface.displayedPage", 4)},
        {"sample slot", with("sfx.channel0.binding", 28)},
        {"music flag", with("music.flag", 2)},
    };
    // Every tag field of the file gets a case of its own, found by name so that the list follows
    // the format.
    for (const qmdata::SaveField& field : fields) {
        if (field.name.find("tag") != std::string::npos || field.name.find("Tag") != std::string::npos) {
            cases.push_back({field.name, with(field.name, 0x12345)});
        }
    }
    // The list above has 26 entries, so reaching 35 takes at least nine tag fields. The search
    // cannot silently find nothing.
    ASSERT_GE(cases.size(), 25u + 10u);

    run(2);
    const Bytes running = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from the good bytes again, so that damages do not add up.
        Bytes bad = good;
        c.damage(bad);
        writeBytes(slotPath(5), bad);
        log.clear();
        EXPECT_FALSE(state.loadStateFromSlot(qmsave::slotFileName(5)));
        EXPECT_EQ(log.size(), 1u);
        // Compared after each case, so a load that changes part of the game before it refuses is
        // caught at the case that did it.
        EXPECT_EQ(snapshot(), running);
    }
    // The same checks let the good file through.
    writeBytes(slotPath(5), good);
    EXPECT_TRUE(state.loadStateFromSlot(qmsave::slotFileName(5)));
    EXPECT_EQ(snapshot(), good);
}

TEST_F(SaveStates, AcceptsNoDisplayedPageAndNoSegment)
{
    run(2);
    Bytes bytes = snapshot(3);
    auto fields = *qmdata::saveStateFields(bytes);
    // In these two fields -1 means none and loads as a null pointer, whereas 4 and 3 are refused
    // in the test above. Saving again must turn the null pointers back into -1.
    qmdata::setFieldValue(bytes, qmdata::saveField(fields, "interface.displayedPage"), 0xFFFFFFFF);
    qmdata::setFieldValue(bytes, qmdata::saveField(fields, "video.segmentKind"), 0xFFFFFFFF);
    writeBytes(slotPath(3), bytes);
    ASSERT_TRUE(state.loadStateFromSlot(qmsave::slotFileName(3)));
    EXPECT_EQ(game->engine->video->shownRenderPage(), nullptr);
    EXPECT_EQ(game->engine->video->currentSegment, nullptr);
    EXPECT_EQ(snapshot(), bytes);
}

// Through the update's requests: a load is remembered and taken again after a
// death; once the slot has gone bad, the failed load clears the request and is
// not tried again.
TEST_F(SaveStates, ADeathReloadsTheSlotUntilItFailsOnce)
{
    run(2);
    const Bytes good = snapshot(3);
    // Only posts the request; the next update carries it out and moves the kind from kSaveLoad to
    // kSaveLoaded.
    state.postSaveRequest(kSaveLoad, 3);
    run(1);
    EXPECT_EQ(state.saveRequest.load().kind, kSaveLoaded);
    EXPECT_EQ(state.rememberedSlot, 3);

    // Setting variable 0xE3 to 1 makes the game see a death, and within two updates the reload is
    // requested again. The variable is cleared by hand because a failed load does not restore it,
    // and the game would go on dying.
    auto die = [&] {
        game->engine->vars[0xE3] = 1;
        run(2);
        EXPECT_EQ(state.saveRequest.load().kind, kSaveLoad);
        game->engine->vars[0xE3] = 0;
        run(2);
    };
    die();
    EXPECT_EQ(state.saveRequest.load().kind, kSaveLoaded);
    EXPECT_EQ(game->engine->vars[0xE3], 0);

    // Only the first 100 bytes remain. The reload after the next death fails and logs one line;
    // five further frames must add no second one.
    writeBytes(slotPath(3), Bytes(good.begin(), good.begin() + 100));
    log.clear();
    die();
    run(5);
    EXPECT_EQ(state.saveRequest.load().kind, kSaveNone);
    EXPECT_EQ(log.size(), 1u);
}

// A looped sample and the intro music, both advanced by rendered audio: the
// save holds both with their positions, and a load restores them paused there.
class SaveStatesWithSound : public SaveStates {
protected:
    // The base class has already started the silent part. This writes the version with sound over
    // it and starts again.
    SaveStatesWithSound()
    {
        // 22,050 samples at 22,050 Hz last one second; the music's 66,150 last three.
        const Bytes sample = qmdata::wavFile(1, 16, 22050, std::vector<int16_t>(22050, 1000));
        qmdata::writeSample(dir.path(), "file089", qmdata::SampleSet::Remastered, sample);
        qmdata::writeMusic(dir.path(), "Intro_Brightwell", qmdata::oggFile(1, 22050, std::vector<float>(66150, 0.1f)));
        qmdata::writePart(dir.path(), kPart, qmdata::PaletteBank{}, demoPart(true), Bytes(64, 0));
        // The remastered sounds and music, whatever an earlier test stored.
        cocos2d::CCUserDefault::sharedUserDefault()->setBoolForKey("musicRemastering", true);
        game = newGame();
        run(2);
        // Two interleaved channels of 11,025 frames, which is 250 ms at the 44,100 Hz passed to
        // init.
        std::vector<float> buffer(2 * 11025);
        FMOD_Standin_Render(state.audioManager->system(), buffer.data(), 11025);
        run(1);
    }

    // Pauses around the save, since a load restores the sounds paused: both snapshots are then
    // taken in the same condition.
    Bytes pausedSnapshot(int slot)
    {
        state.pause();
        Bytes bytes = snapshot(slot);
        state.resume();
        return bytes;
    }

    bool pausedLoad(int slot)
    {
        state.pause();
        bool loaded = state.loadStateFromSlot(qmsave::slotFileName(slot));
        // Runs whether or not the load succeeded, so the caller gets a running game back either
        // way.
        state.resume();
        return loaded;
    }
};

TEST_F(SaveStatesWithSound, SamplesAndMusicGoOnFromTheirSavedPositions)
{
    const Bytes saved = pausedSnapshot(3);
    auto fields = *qmdata::saveStateFields(saved);
    // Reads a field by name from the saved bytes. Values come back unsigned, so the unbound
    // channel 0 reads as 0xFFFFFFFF and not as -1.
    auto value = [&](const std::string& name) { return qmdata::fieldValue(saved, qmdata::saveField(fields, name)); };
    ASSERT_EQ(value("sfx.channel1.binding"), 0);
    EXPECT_EQ(value("sfx.channel1.active"), 1);
    EXPECT_EQ(value("sfx.channel1.loop"), 1); // a looping sound
    EXPECT_GT(value("sfx.channel1.position"), 0);
    EXPECT_EQ(value("sfx.channel0.binding"), 0xFFFFFFFF);
    EXPECT_EQ(value("music.flag"), 1);
    EXPECT_EQ(value("music.id"), kIntroMusic);
    // 250 ms were rendered; the bound leaves some room for when the music began.
    EXPECT_GE(value("music.position"), 200);

    game = newGame();
    ASSERT_TRUE(pausedLoad(3));
    EXPECT_EQ(pausedSnapshot(4), saved);
    EXPECT_TRUE(log.empty());
}

// The two kinds of sound are treated differently. A sample position past the end refuses the whole
// save, while music that cannot go on costs one log line and the game still loads.
TEST_F(SaveStatesWithSound, PositionsPastTheEndAndMissingTracksNeverEndTheGame)
{
    const Bytes saved = pausedSnapshot(3);
    auto fields = *qmdata::saveStateFields(saved);
    Bytes bytes = saved;
    // The 1 s sample ends at 1000 ms: 1001 lies past it.
    qmdata::setFieldValue(bytes, qmdata::saveField(fields, "sfx.channel1.position"), 1001);
    writeBytes(slotPath(5), bytes);
    EXPECT_FALSE(pausedLoad(5));

    bytes = saved;
    // The track lasts 3000 ms, so 60000 is far beyond its end.
    qmdata::setFieldValue(bytes, qmdata::saveField(fields, "music.position"), 60000);
    writeBytes(slotPath(5), bytes);
    log.clear();
    EXPECT_TRUE(pausedLoad(5));
    EXPECT_EQ(log.size(), 1u);

    // The save itself is good this time; only its track is gone. The load leaves no music
    // selected.
    fs::remove(dir / "game/OGG/Intro_Brightwell.ogg");
    writeBytes(slotPath(5), saved);
    log.clear();
    EXPECT_TRUE(pausedLoad(5));
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(state.musicId, -1);
}

// A looped 44,100 Hz sample played at its own rate, with the audio rendered
// in steps shorter than a millisecond, so that saves fall into every
// millisecond of the sound, its last one included (where the audio layer may
// report the sound's end). Every save loads, and the loaded run goes on as
// the saved one did.
TEST_F(SaveStates, EverySaveWithASoundPlayingLoadsAndPlaysOnTheSame)
{
    constexpr uint32_t kRate = 44100;
    // Frames around whole milliseconds: 60 ms exactly, just above, at the
    // half and just below 61 ms, 61 ms exactly.
    const uint32_t lengths[] = {2646, 2650, 2668, 2669, 2689, 2690};
    // 41 frames are about 0.93 ms, so successive saves cannot step over a whole millisecond.
    constexpr int kRenderedFrames = 41; // under one millisecond of audio
    // 70 * 41 = 2870 frames, more than the longest sound of 2690.
    constexpr int kFrames = 70;         // more than one pass through the sound
    constexpr int kFramesAfterLoading = 2;
    constexpr uint8_t kFrequency44100 = 20; // 9943 Hz x 4.4352813
    cocos2d::CCUserDefault::sharedUserDefault()->setBoolForKey("musicRemastering", true);
    // A part with one sound and one counter. The counter changes on every frame, so a run that is
    // a frame off cannot match.
    qmdata::BytecodeBuilder code;
    code.playSound(kSoundId, kFrequency44100, 40, 1);
    qmdata::BytecodeBuilder::Label loop = code.here();
    code.addImmediate(0x10, 1);
    code.updateDisplay(0xFF);
    code.yield();
    code.jump(loop);
    qmdata::writePart(dir.path(), kPart, qmdata::PaletteBank{}, code.finish(), Bytes(64, 0));
    std::vector<float> rendered(2 * kRenderedFrames);

    for (uint32_t length : lengths) {
        SCOPED_TRACE(testing::Message() << length << " frames");
        std::vector<int16_t> tone(length);
        for (uint32_t i = 0; i < length; ++i) {
            tone[i] = int16_t(i % 100 * 100);
        }
        qmdata::writeSample(dir.path(), "file089", qmdata::SampleSet::Remastered, qmdata::wavFile(1, 16, kRate, tone));
        // The smallest render size keeps each of the many saves small.
        auto startSmall = [&] {
            game = newGame();
            game->resize(200, 320);
        };
        // The game steps first, then the audio. saves[k] is thus the state just before frame k.
        auto frame = [&] {
            state.update();
            FMOD_Standin_Render(state.audioManager->system(), rendered.data(), kRenderedFrames);
        };
        // Uses slot 3, while the save under test is loaded from slot 5, so the two do not
        // overwrite each other.
        auto save = [&] {
            state.pause();
            Bytes bytes = snapshot(3);
            state.resume();
            return bytes;
        };
        // The game without its sounds: what the loaded run must show again.
        auto gameBytes = [](const Bytes& saved) {
            auto fields = *qmdata::saveStateFields(saved);
            // Cuts at the start of the sound section. Positions may differ by a millisecond after
            // a load, so only what comes before is compared byte for byte.
            return Bytes(saved.begin(), saved.begin() + long(qmdata::saveField(fields, "sfx.tag").offset));
        };
        auto position = [](const Bytes& saved) {
            auto fields = *qmdata::saveStateFields(saved);
            return qmdata::fieldValue(saved, qmdata::saveField(fields, "sfx.channel1.position"));
        };

        startSmall();
        std::vector<Bytes> saves;
        // Takes two saves more than are tested, since the last one, k = 69, is compared with saves
        // 70 and 71.
        for (int k = 0; k < kFrames + kFramesAfterLoading; ++k) {
            saves.push_back(save());
            frame();
        }
        // The audio layer rounds frames to whole milliseconds: the last ones
        // report the truncated length of the sound or more.
        const int64_t truncatedLength = int64_t(length) * 1000 / kRate;
        int64_t latest = 0;
        // saves[0] was taken before the first frame ran the part's playSound, so testing begins
        // with the save after it.
        for (int k = 1; k < kFrames; ++k) {
            SCOPED_TRACE(testing::Message() << "saved before frame " << k);
            const int64_t saved = position(saves[size_t(k)]);
            latest = std::max(latest, saved);
            writeBytes(slotPath(5), saves[size_t(k)]);
            startSmall();
            log.clear();
            state.pause();
            ASSERT_TRUE(state.loadStateFromSlot(qmsave::slotFileName(5))) << (log.empty() ? "" : log.front());
            state.resume();
            // Restored where it was, or at its last millisecond.
            EXPECT_LE(std::abs(position(save()) - saved), 1);
            for (int after = 1; after <= kFramesAfterLoading; ++after) {
                frame();
                ASSERT_EQ(gameBytes(save()), gameBytes(saves[size_t(k + after)])) << after << " frames after loading";
            }
            EXPECT_TRUE(log.empty()) << log.front();
        }
        // Makes sure the edge was really reached. For all six lengths the truncated length is 60:
        // 2646 * 1000 / 44100 is 60, and 2690 * 1000 / 44100 is 60.99, cut to 60.
        EXPECT_GE(latest, truncatedLength);
    }
}

// A damaged progression file is kept aside once, read as far as it goes and
// written anew at the next chapter; the run records its chapters and deaths,
// and the next run reads them.
TEST_F(SaveStates, ADamagedProgressionFileIsKeptAsideAndProgressGoesOn)
{
    const fs::path path = fs::path(folder) / "progression.dat";
    const fs::path kept = fs::path(folder) / "progression.dat.bad";
    qmdata::Progression sample;
    // One bit for each chapter, 32 to a word: 0x2A has bits 1, 3 and 5, and 0x8 in the second word
    // is bit 32 + 3 = 35, the last chapter.
    sample.chapterBits = {0x2A, 0x8};
    sample.lastChapter = 5;
    sample.deathCount = 99;
    sample.achievements[4] = 1;
    const Bytes good = qmdata::progressionBytes(sample);
    auto with = [&](int32_t lastChapter, int32_t deaths) {
        qmdata::Progression p = sample;
        p.lastChapter = lastChapter;
        p.deathCount = deaths;
        return qmdata::progressionBytes(p);
    };
    Bytes longer = good;
    longer.insert(longer.end(), 100, 0xEE);
    constexpr int32_t kMaxDeaths = std::numeric_limits<int32_t>::max();
    struct Case {
        const char* name;
        Bytes file;
        bool damaged;
        // What the read gives: a short file's missing bytes keep the reset
        // record's (chapter bits 0x2, last chapter 1, no deaths).
        std::array<uint32_t, 2> bits;
        int32_t lastChapter;
        int32_t deaths;
        bool achievement4;
    };
    // The whole file has 46 bytes. Cutting at 10 keeps the eight bytes of chapter bits and the low
    // half of the last chapter, 05 00; the upper half stays as the reset left it, 00 00, so 5 is
    // read, while the death count stays 0. A last chapter outside 1 to 35 is brought to the nearer
    // end and counts as damage; the largest death count does not.
    const Case cases[] = {
        {"empty", {}, true, {0x2, 0}, 1, 0, false},
        {"cut in the last chapter", Bytes(good.begin(), good.begin() + 10), true, {0x2A, 0x8}, 5, 0, false},
        {"a byte short", Bytes(good.begin(), good.begin() + 45), true, {0x2A, 0x8}, 5, 99, true},
        {"long", longer, true, {0x2A, 0x8}, 5, 99, true},
        {"last chapter 0", with(0, 99), true, {0x2A, 0x8}, 1, 99, true},
        {"last chapter 36", with(36, 99), true, {0x2A, 0x8}, 35, 99, true},
        {"death count at its largest", with(5, kMaxDeaths), false, {0x2A, 0x8}, 5, kMaxDeaths, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Comes before the file is written, because the reset writes a progression file itself.
        state.resetProgression();
        fs::remove(kept);
        writeBytes(path, c.file);
        log.clear();
        state.loadProgression();
        EXPECT_EQ(state.chapterBits, c.bits);
        EXPECT_EQ(state.lastChapter, c.lastChapter);
        EXPECT_EQ(state.watcher.deathCount.load(), c.deaths);
        EXPECT_EQ(state.watcher.achievement(4), c.achievement4);
        // The chapter start reads it again: it is kept aside only once.
        game = newGame();
        EXPECT_EQ(log.size(), c.damaged ? 1u : 0u);
        EXPECT_EQ(fs::exists(kept), c.damaged);
        if (c.damaged) {
            EXPECT_EQ(readBytes(kept), c.file);
        }

        // The run: a chapter, a death, a later chapter.
        game->reachChapter(7);
        // Raised for one update and then lowered: one death. It is counted before chapter 8 is
        // reached, so the write at that chapter includes it.
        game->engine->vars[0xE3] = 1;
        run(1);
        game->engine->vars[0xE3] = 0;
        run(1);
        game->reachChapter(8);
        // The count stops at the largest int32_t and does not overflow.
        const int32_t deaths = c.deaths == kMaxDeaths ? kMaxDeaths : c.deaths + 1;
        auto written = qmdata::readProgression(readBytes(path));
        ASSERT_TRUE(written);
        EXPECT_EQ(written->lastChapter, 8);
        EXPECT_EQ(written->deathCount, deaths);

        // The next run.
        state.chapterBits = {0, 0};
        // Cleared by hand to stand for a new start of the program. resetProgression would
        // overwrite the file that is about to be read.
        state.lastChapter = 1;
        state.watcher.clearPersistent();
        log.clear();
        state.loadProgression();
        // The chapters read from the file, chapter 1 from the game's start, and 7 and 8 from the
        // run. For 0x2A that makes 0x1AA.
        EXPECT_EQ(state.chapterBits[0], c.bits[0] | 0x2 | 1u << 7 | 1u << 8);
        EXPECT_EQ(state.chapterBits[1], c.bits[1]);
        EXPECT_EQ(state.lastChapter, 8);
        EXPECT_EQ(state.watcher.deathCount.load(), deaths);
        EXPECT_EQ(state.watcher.achievement(4), c.achievement4);
        EXPECT_TRUE(log.empty());
    }
    state.resetProgression();
    fs::remove(path);
    fs::remove(kept);
}

TEST_F(SaveStates, MissingSlotOrNoGameDoesNothing)
{
    EXPECT_FALSE(state.loadStateFromSlot(qmsave::slotFileName(7)));
    // The fixture's game still exists, so it is this flag alone that keeps the save from being
    // written.
    state.gameStarted = false;
    state.saveStateToSlot(7);
    EXPECT_FALSE(fs::exists(slotPath(7)));
}

TEST_F(SaveStates, ASlotOutsideTheTenWritesNothingAndSaysSo)
{
    run(1);
    auto files = [this] {
        std::vector<fs::path> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename());
        }
        // A directory is listed in no fixed order, so the names are sorted before two listings are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<fs::path> before = files();
    // The values right below and right above the valid range of 0 to kSlotCount - 1.
    for (int slot : {-1, qmsave::kSlotCount}) {
        SCOPED_TRACE(slot);
        log.clear();
        state.saveStateToSlot(slot);
        EXPECT_EQ(log, std::vector<std::string>{"save slot " + std::to_string(slot) + " does not exist"});
    }
    EXPECT_EQ(files(), before) << "no slot file, not even a temporary one";
}

// A write that fails (here: the file size limit) keeps the old slot file.
TEST_F(SaveStates, AFailedWriteKeepsTheOldFile)
{
    run(1);
    const Bytes old = snapshot(3);
    // Moves the game on, so a write that went through after all would change the file.
    run(1);
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    // Lowers only the soft limit, which the process may raise again. 4096 bytes are too few for a
    // save with its pages.
    small.rlim_cur = 4096;
    // By default this signal ends the process. Ignored, it leaves the write to fail with an error
    // that the save can handle.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    state.saveStateToSlot(3);
    // Put back before the checks, since the limit holds for the whole process and for everything
    // later tests write.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(readBytes(slotPath(3)), old);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(SaveStates, AWriteKilledBeforeTheRenameLeavesTheOldFileInUse)
{
    run(1);
    const Bytes old = snapshot(3);
    // What a write killed between writing and renaming leaves behind.
    writeBytes(fs::path(folder) / (qmsave::slotFileName(3) + ".tmp"), Bytes(100, 0xAB));
    // The old save is from frame 1 and this snapshot from frame 3. After slot 3 is loaded, two
    // more frames must lead to the same bytes.
    run(2);
    const Bytes running = snapshot();
    game = newGame();
    ASSERT_TRUE(state.loadStateFromSlot(qmsave::slotFileName(3)));
    EXPECT_EQ(snapshot(), old);
    // The next write goes through all the same.
    run(2);
    EXPECT_EQ(snapshot(3), running);
}

// The progression file, against the game state's record.
class ProgressionFile : public ::testing::Test {
protected:
    ProgressionFile() : state(QmGameState::instance())
    {
        setLogSink([this](const std::string& line) { log.push_back(line); });
        path = QmGameState::gameFolder() + "/progression.dat";
        // The reset writes the file and leaves chapter 1 marked, so the file is removed and the
        // bits are cleared after it, in this order.
        state.resetProgression();
        fs::remove(path);
        state.chapterBits = {0, 0};
        state.lastChapter = 1;
    }
    ~ProgressionFile() override
    {
        // The sink refers to this fixture, so it goes first. The started flag and the save request
        // are cleared as well, because a test here sets them on the shared state.
        setLogSink(nullptr);
        state.resetProgression();
        fs::remove(path);
        state.gameStarted = false;
        state.saveRequest.store(SaveRequest{});
    }

    qmdata::Progression sample() const
    {
        qmdata::Progression p;
        p.chapterBits = {0x2A, 0x8};
        p.lastChapter = 5;
        p.deathCount = 99;
        p.achievements[4] = 1;
        // The last of the 13 achievements, so an array read or written one entry short would show.
        p.achievements[12] = 1;
        p.firstDeathSeen = 1;
        p.tipsShown[2] = 1;
        return p;
    }

    QmGameState& state;
    std::string path;
    std::vector<std::string> log;
};

TEST_F(ProgressionFile, ReadAndWrittenBackUnchanged)
{
    const Bytes file = qmdata::progressionBytes(sample());
    writeBytes(path, file);
    state.loadProgression();
    EXPECT_EQ(state.chapterBits, (std::array<uint32_t, 2>{0x2A, 0x8}));
    EXPECT_EQ(state.lastChapter, 5);
    EXPECT_EQ(state.watcher.deathCount.load(), 99);
    EXPECT_TRUE(state.watcher.achievement(4));
    EXPECT_TRUE(state.watcher.achievement(12));
    EXPECT_FALSE(state.watcher.achievement(5));
    EXPECT_EQ(state.watcher.firstDeathSeen.load(), 1);
    EXPECT_EQ(state.watcher.tipShown[2].load(), 1);
    // With the file gone, the bytes compared below can only come from saveProgression.
    fs::remove(path);
    state.saveProgression();
    EXPECT_EQ(readBytes(path), file);
    EXPECT_TRUE(log.empty());
}

// A missing file is the normal first start: nothing is logged, and the values set by the fixture
// stay as they are.
TEST_F(ProgressionFile, AFreshInstallationKeepsTheDefaults)
{
    state.loadProgression();
    EXPECT_EQ(state.chapterBits, (std::array<uint32_t, 2>{0, 0}));
    EXPECT_EQ(state.lastChapter, 1);
    EXPECT_TRUE(log.empty());
}

TEST_F(ProgressionFile, ResetKeepsChapterOneAndClearsTheWatcher)
{
    writeBytes(path, qmdata::progressionBytes(sample()));
    state.loadProgression();
    state.resetProgression();
    // Nothing was saved explicitly, so reading the defaults here shows that the reset also
    // rewrites the file.
    auto read = qmdata::readProgression(readBytes(path));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->chapterBits, (std::array<uint32_t, 2>{1u << 1, 0}));
    EXPECT_EQ(read->lastChapter, 1);
    EXPECT_EQ(read->deathCount, 0);
    EXPECT_EQ(read->achievements, (std::array<uint8_t, 13>{}));
    EXPECT_EQ(read->tipsShown, (std::array<uint8_t, 10>{}));
    EXPECT_EQ(read->firstDeathSeen, 0);
}

TEST_F(ProgressionFile, StoreInstallFolderHoldsTheFileWhenSet)
{
    qmtest::TempDir store;
    state.setStoreInstallFolder(store.path().string());
    state.saveProgression();
    // Put back before the checks, because the game state outlives this test and its temporary
    // folder.
    state.setStoreInstallFolder("");
    EXPECT_TRUE(fs::exists(store / "progression.dat"));
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(ProgressionFile, AChapterBeyondTheLoadedStateDropsIt)
{
    struct Case {
        int32_t loadedChapter;
        int chapter;
        bool started;
        int32_t request;
        int32_t lastChapter;
    };
    // A loaded state is dropped once the run gets past its chapter: loaded 5 and reached 6 clears
    // the request, while 5 or 4 keep it. The last chapter follows the one reached, even back to 4.
    // Without a started game, or with chapter 36, nothing changes.
    const Case cases[] = {
        {5, 6, true, kSaveNone, 6},    {5, 5, true, kSaveLoaded, 5},
        {5, 4, true, kSaveLoaded, 4},  {0, 6, true, kSaveLoaded, 6}, // the loaded chapter becomes 6 first
        {5, 6, false, kSaveLoaded, 1}, {5, 36, true, kSaveLoaded, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "loaded " << c.loadedChapter << ", reached " << c.chapter);
        state.lastChapter = 1;
        state.gameStarted = c.started;
        state.loadedStateChapter = c.loadedChapter;
        // Set again for each case, because the first one clears the request.
        state.saveRequest.store(SaveRequest{-1, kSaveLoaded});
        state.setChapterReached(c.chapter);
        EXPECT_EQ(state.saveRequest.load().kind, c.request);
        EXPECT_EQ(state.lastChapter, c.lastChapter);
    }
}

} // namespace
