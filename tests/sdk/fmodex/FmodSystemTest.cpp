// The system's life: set-up, output choice, time passing without update, and
// the error strings.
#include "FmodTestSupport.h"
#include "fmod_errors.h"

#include <chrono>
#include <set>
#include <string>
#include <thread>

namespace {

using fmodtest::LoopbackSystem;

// Takes one system by hand through its states: created, initialised, released. The fixture is not
// used because its SetUp has already called Init, and the refusals before Init could then not be
// seen.
TEST(FmodSystem, SetUpOrderAndRepeatedInit)
{
    FMOD_SYSTEM* system = nullptr;
    ASSERT_EQ(FMOD_Standin_SelectOutput(FMOD_STANDIN_OUTPUT_LOOPBACK_MANUAL), FMOD_OK);
    ASSERT_EQ(FMOD_System_Create(&system), FMOD_OK);
    FMOD_SOUND* sound = nullptr;
    const qmdata::Bytes image = qmdata::wavFile(1, 16, 22050, std::vector<int16_t>(10));
    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.length = unsigned(image.size());
    // The image is a whole WAV file and its length is filled in, so the error can only come from
    // the call being made before Init. Update is refused for the same reason.
    EXPECT_EQ(FMOD_System_CreateSound(system, reinterpret_cast<const char*>(image.data()),
                                      FMOD_OPENMEMORY | FMOD_LOOP_OFF, &info, &sound),
              FMOD_ERR_UNINITIALIZED);
    EXPECT_EQ(FMOD_System_Update(system), FMOD_ERR_UNINITIALIZED);
    EXPECT_EQ(FMOD_System_SetOutput(system, FMOD_OUTPUTTYPE_DSOUND), FMOD_OK);
    // Zero channels are refused, and the refusal leaves the system as it was: the next Init, with
    // 8 channels, still succeeds. A second successful-looking Init is then turned away instead of
    // starting over.
    EXPECT_EQ(FMOD_System_Init(system, 0, FMOD_INIT_NORMAL, nullptr), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(FMOD_System_Init(system, 8, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
    EXPECT_EQ(FMOD_System_Init(system, 8, FMOD_INIT_NORMAL, nullptr), FMOD_ERR_INITIALIZED);
    // The same call succeeded a few lines up. The output type can be set between Create and Init,
    // but no longer once the system runs.
    EXPECT_EQ(FMOD_System_SetOutput(system, FMOD_OUTPUTTYPE_DSOUND), FMOD_ERR_INITIALIZED);
    EXPECT_EQ(FMOD_System_Update(system), FMOD_OK);
    EXPECT_EQ(FMOD_System_Release(system), FMOD_OK);
    // A released handle is recognised and reported, so a second release gives an error code and
    // does no damage.
    EXPECT_EQ(FMOD_System_Release(system), FMOD_ERR_INVALID_HANDLE);
    // The selection takes no system argument and outlives this one, so it has to be put back or
    // later tests would create their systems on the manual loopback.
    FMOD_Standin_SelectOutput(FMOD_STANDIN_OUTPUT_AUTO);
}

TEST_F(LoopbackSystem, OnlyTheManualLoopbackIsRenderedByHand)
{
    FMOD_STANDIN_OUTPUT output = FMOD_STANDIN_OUTPUT_AUTO;
    ASSERT_EQ(FMOD_Standin_GetOutput(system, &output), FMOD_OK);
    EXPECT_EQ(output, FMOD_STANDIN_OUTPUT_LOOPBACK_MANUAL);

    // The selection counts when a system is created. The fixture's system stays on the manual
    // loopback, and the new one gets the clocked loopback, which is paced by time and refuses to
    // be rendered by the caller. TearDown resets the selection.
    FMOD_Standin_SelectOutput(FMOD_STANDIN_OUTPUT_LOOPBACK_CLOCK);
    FMOD_SYSTEM* clocked = nullptr;
    ASSERT_EQ(FMOD_System_Create(&clocked), FMOD_OK);
    ASSERT_EQ(FMOD_System_Init(clocked, 8, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
    // Room for the two stereo frames asked for: 2 frames times 2 channels is 4 floats.
    float out[4];
    EXPECT_EQ(FMOD_Standin_Render(clocked, out, 2), FMOD_ERR_UNSUPPORTED);
    EXPECT_EQ(FMOD_System_Release(clocked), FMOD_OK);
}

// Without a sound device (as on the build machines) the automatic output is
// the loopback device at wall-clock pace; with one, the device. Either way a
// short sound ends by itself, with nobody calling update.
TEST(FmodSystem, SoundsEndInTimeOnTheAutomaticOutput)
{
    // The second round names the clocked loopback outright, so that path is tested even on a
    // machine where the automatic choice finds a device.
    for (FMOD_STANDIN_OUTPUT selection : {FMOD_STANDIN_OUTPUT_AUTO, FMOD_STANDIN_OUTPUT_LOOPBACK_CLOCK}) {
        ASSERT_EQ(FMOD_Standin_SelectOutput(selection), FMOD_OK);
        FMOD_SYSTEM* system = nullptr;
        ASSERT_EQ(FMOD_System_Create(&system), FMOD_OK);
        ASSERT_EQ(FMOD_System_SetOutput(system, FMOD_OUTPUTTYPE_DSOUND), FMOD_OK);
        ASSERT_EQ(FMOD_System_Init(system, 8, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
        FMOD_STANDIN_OUTPUT output = FMOD_STANDIN_OUTPUT_AUTO;
        ASSERT_EQ(FMOD_Standin_GetOutput(system, &output), FMOD_OK);
        EXPECT_TRUE(output == FMOD_STANDIN_OUTPUT_DEVICE || output == FMOD_STANDIN_OUTPUT_LOOPBACK_CLOCK);

        // 441 samples at 22050 per second last 441 / 22050 = 0.02 s, far below the ten seconds
        // allowed further down.
        const qmdata::Bytes image = qmdata::wavFile(1, 16, 22050, std::vector<int16_t>(441)); // 20 ms of silence
        FMOD_CREATESOUNDEXINFO info{};
        info.cbsize = sizeof(info);
        info.length = unsigned(image.size());
        FMOD_SOUND* sound = nullptr;
        ASSERT_EQ(FMOD_System_CreateSound(system, reinterpret_cast<const char*>(image.data()),
                                          FMOD_OPENMEMORY | FMOD_SOFTWARE | FMOD_LOOP_OFF, &info, &sound),
                  FMOD_OK);
        FMOD_CHANNEL* channel = nullptr;
        ASSERT_EQ(FMOD_System_PlaySound(system, FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_OK);
        // The limit turns a sound that never ends into a failed expectation instead of a hanging
        // test. The steady clock is used because changes to the system time do not move it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        FMOD_BOOL playing = 1;
        while (playing && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            FMOD_Channel_IsPlaying(channel, &playing);
        }
        // Still true here means the loop ran into the deadline; the message tells which of the two
        // selections failed.
        EXPECT_FALSE(playing) << "selection " << selection;
        EXPECT_EQ(FMOD_System_Release(system), FMOD_OK);
    }
    FMOD_Standin_SelectOutput(FMOD_STANDIN_OUTPUT_AUTO);
}

TEST(FmodSystem, EveryResultHasItsOwnText)
{
    const FMOD_RESULT codes[] = {FMOD_OK,
                                 FMOD_ERR_FILE_BAD,
                                 FMOD_ERR_FILE_NOTFOUND,
                                 FMOD_ERR_FORMAT,
                                 FMOD_ERR_INITIALIZED,
                                 FMOD_ERR_UNINITIALIZED,
                                 FMOD_ERR_INVALID_PARAM,
                                 FMOD_ERR_INVALID_POSITION,
                                 FMOD_ERR_MEMORY,
                                 FMOD_ERR_OUTPUT_INIT,
                                 FMOD_ERR_UNSUPPORTED,
                                 FMOD_ERR_CHANNEL_STOLEN,
                                 FMOD_ERR_INVALID_HANDLE};
    // A set keeps equal strings once, so two codes sharing a text would make it smaller than the
    // number of codes put in.
    std::set<std::string> texts;
    for (FMOD_RESULT code : codes)
        texts.insert(FMOD_ErrorString(code));
    // A value outside the list must also get a text, and one that differs from the others: 13
    // listed codes plus this one make 14 entries.
    texts.insert(FMOD_ErrorString(FMOD_RESULT(999)));
    EXPECT_EQ(texts.size(), std::size(codes) + 1);
}

} // namespace
