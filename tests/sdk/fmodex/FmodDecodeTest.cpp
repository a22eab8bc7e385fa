// Sound files: OGG Vorbis decoded whole, WAV layouts that are refused, and
// damaged or missing files.
#include "FifoWatch.h"
#include "FmodTestSupport.h"
#include "TempDir.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>

namespace {

using fmodtest::LoopbackSystem;

// The tests here feed generated OGG and WAV images to the sound library, from a file or from
// memory, and check the result code, the sound handle and how long the sound plays. Length is
// checked by rendering up to a few frames before the expected end, where the channel must still
// play, and then past it, where its handle must be invalid. Images to be refused start from a
// valid one with a single property changed, so the result code can be tied to that property.
constexpr double kPi = 3.14159265358979323846;

// Interleaved samples at half of full scale, with channel c at 440 + 220 * c Hz: 440 on the left
// and 660 on the right, so swapped or merged channels show up in a comparison. In stereo, frame 3
// lies at indices 6 and 7.
std::vector<float> sine(int channels, long rate, size_t frames)
{
    std::vector<float> samples(frames * size_t(channels));
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[i * size_t(channels) + size_t(c)] =
                float(0.5 * std::sin(2.0 * kPi * (440.0 + 220.0 * c) * double(i) / double(rate)));
    return samples;
}

// With FMOD_OPENMEMORY the name argument is the data pointer, so the byte count has to travel in
// info.length, and cbsize must be set for the record to be accepted. Callers may pass a temporary
// image that is gone once the sound is created, so the sound can't depend on those bytes
// afterwards.
FMOD_RESULT createFromMemory(FMOD_SYSTEM* system, const qmdata::Bytes& image, FMOD_SOUND** sound)
{
    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.length = unsigned(image.size());
    return FMOD_System_CreateSound(system, reinterpret_cast<const char*>(image.data()),
                                   FMOD_OPENMEMORY | FMOD_SOFTWARE | FMOD_LOOP_OFF, &info, sound);
}

TEST_F(LoopbackSystem, AnOggFileIsDecodedWholeAndPlaysAsWritten)
{
    qmtest::TempDir dir;
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        constexpr size_t kFrames = 22050;
        const std::vector<float> written = sine(channels, 44100, kFrames);
        const auto path = dir / ("tone" + std::to_string(channels) + ".ogg");
        qmdata::writeFile(path, qmdata::oggFile(channels, 44100, written));

        FMOD_SOUND* sound = nullptr;
        ASSERT_EQ(FMOD_System_CreateSound(system, path.c_str(), FMOD_SOFTWARE | FMOD_LOOP_OFF, nullptr, &sound),
                  FMOD_OK);
        FMOD_CHANNEL* channel = play(sound);
        // Stops 16 frames before the end, then renders 80 more: the channel must outlive frame
        // 22034 and be gone by frame 22114.
        std::vector<float> out = render(kFrames - 16);
        EXPECT_EQ(playing(channel), FMOD_OK);
        const std::vector<float> tail = render(16 + 64);
        EXPECT_EQ(playing(channel), FMOD_ERR_INVALID_HANDLE) << "ends with its last sample";
        out.insert(out.end(), tail.begin(), tail.end());
        double error = 0.0;
        for (size_t i = 0; i < kFrames; ++i) {
            const float left = written[i * size_t(channels)];
            // For mono, channels - 1 is 0, so both output sides are compared with the one source
            // channel; for stereo it picks the second sample of the frame.
            const float right = written[i * size_t(channels) + size_t(channels - 1)];
            error += std::pow(out[2 * i] - left, 2) + std::pow(out[2 * i + 1] - right, 2);
        }
        // Root mean square error over both output sides. The limit also catches lost alignment:
        // shifting the mono 440 Hz tone by a single frame gives about 0.022, and silence gives
        // about 0.35.
        EXPECT_LT(std::sqrt(error / (2 * kFrames)), 0.02) << "lossy, but close";
        FMOD_Sound_Release(sound);
    }
}

TEST_F(LoopbackSystem, AnOggImageInMemoryPlays)
{
    FMOD_SOUND* sound = nullptr;
    ASSERT_EQ(createFromMemory(system, qmdata::oggFile(2, 22050, sine(2, 22050, 2205)), &sound), FMOD_OK);
    FMOD_CHANNEL* channel = play(sound);
    // 2205 frames at 22050 Hz last 0.1 s, which is 4410 frames of output, so the sound still plays
    // at 4394 and has ended by 4426. Playing without rate conversion would end it after 2205.
    render(4410 - 16);
    EXPECT_EQ(playing(channel), FMOD_OK);
    render(32);
    EXPECT_EQ(playing(channel), FMOD_ERR_INVALID_HANDLE);
}

// A WAV whose format fields are the caller's, over 96 bytes of payload. 96 divides evenly by the
// frame sizes used below (2, 3, 4 and 6 bytes), so a leftover partial frame can't be the reason
// for a refusal.
qmdata::Bytes withFormat(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits)
{
    qmdata::WavFormat format;
    format.formatTag = tag;
    format.channels = channels;
    format.rate = rate;
    format.bitsPerSample = bits;
    return qmdata::wavFile(format, qmdata::Bytes(96, 0x40));
}

struct RefusedCase {
    const char* name;
    qmdata::Bytes image;
    FMOD_RESULT expected;
};

TEST_F(LoopbackSystem, OtherWavLayoutsAndDamagedImagesAreRefused)
{
    qmdata::Bytes good = qmdata::wavFile(1, 16, 22050, ramp(64));
    qmdata::Bytes noData(good.begin(), good.begin() + 36); // RIFF header and fmt chunk only
    // The RIFF header takes 12 bytes and the chunk header 8, so 30 bytes leave only 10 of the 16
    // in the fmt body.
    qmdata::Bytes cutFmt(good.begin(), good.begin() + 30);
    qmdata::Bytes badAlign = good;
    badAlign[32] = 3; // block align of a 16-bit mono file must be 2
    qmdata::Bytes dataFirst = good;
    // Offset 12 holds the id of the first chunk; renaming "fmt " to "data" makes data arrive
    // before any format is known.
    std::memcpy(dataFirst.data() + 12, "data", 4);
    // FMOD_ERR_FORMAT stands for a layout that isn't supported or data of no known kind,
    // FMOD_ERR_FILE_BAD for a recognised container whose content is broken. That is why 64 bytes
    // of 'x' and a bare "OggS" give different codes.
    const RefusedCase cases[] = {
        {"IEEE float", withFormat(3, 1, 22050, 32), FMOD_ERR_FORMAT},
        {"extensible", withFormat(0xFFFE, 2, 22050, 16), FMOD_ERR_FORMAT},
        {"24-bit PCM", withFormat(1, 1, 22050, 24), FMOD_ERR_FORMAT},
        {"three channels", withFormat(1, 3, 22050, 16), FMOD_ERR_FORMAT},
        {"rate zero", withFormat(1, 1, 0, 16), FMOD_ERR_FORMAT},
        {"no data chunk", noData, FMOD_ERR_FILE_BAD},
        {"cut in fmt", cutFmt, FMOD_ERR_FILE_BAD},
        {"bad block align", badAlign, FMOD_ERR_FILE_BAD},
        {"data before fmt", dataFirst, FMOD_ERR_FILE_BAD},
        {"not a sound file", qmdata::Bytes(64, 'x'), FMOD_ERR_FORMAT},
        {"OGG magic only", qmdata::Bytes{'O', 'g', 'g', 'S', 0, 0, 0, 0}, FMOD_ERR_FILE_BAD},
    };
    for (const RefusedCase& c : cases) {
        // Starts as a non-null pointer that is only compared, so the null check below proves that
        // the failing call itself cleared the handle.
        FMOD_SOUND* sound = reinterpret_cast<FMOD_SOUND*>(&good);
        EXPECT_EQ(createFromMemory(system, c.image, &sound), c.expected) << c.name;
        EXPECT_EQ(sound, nullptr) << c.name;
    }
    // The record is valid apart from its zero length, so the answer is a format error and not the
    // FMOD_ERR_INVALID_PARAM that a bad record gets.
    FMOD_CREATESOUNDEXINFO zeroLength{};
    zeroLength.cbsize = sizeof(zeroLength);
    FMOD_SOUND* sound = nullptr;
    EXPECT_EQ(FMOD_System_CreateSound(system, reinterpret_cast<const char*>(good.data()),
                                      FMOD_OPENMEMORY | FMOD_LOOP_OFF, &zeroLength, &sound),
              FMOD_ERR_FORMAT);
}

TEST_F(LoopbackSystem, AWavWhoseDataIsCutShortPlaysWhatIsThere)
{
    qmdata::Bytes image = qmdata::wavFile(1, 16, 44100, ramp(100));
    image.resize(image.size() - 101); // 49.5 frames left: the half frame is dropped
    FMOD_SOUND* sound = nullptr;
    ASSERT_EQ(createFromMemory(system, image, &sound), FMOD_OK);
    FMOD_CHANNEL* channel = play(sound);
    // 45 of the 49 whole frames are played here and the next 8 pass the end. The header was
    // written for 100 frames, so the length must come from the bytes present.
    render(49 - 4);
    EXPECT_EQ(playing(channel), FMOD_OK);
    render(8);
    EXPECT_EQ(playing(channel), FMOD_ERR_INVALID_HANDLE);
}

TEST_F(LoopbackSystem, DamagedImagesNeverCrash)
{
    const qmdata::Bytes wav = qmdata::wavFile(2, 16, 22050, ramp(512));
    const qmdata::Bytes ogg = qmdata::oggFile(1, 22050, sine(1, 22050, 4000));
    // The fixed seed repeats the same images on each run. Both originals draw from one generator,
    // so changing the number of rounds or draws for the WAV also changes the OGG images.
    std::mt19937 random(7);
    for (const qmdata::Bytes* original : {&wav, &ogg}) {
        for (int round = 0; round < 200; ++round) {
            qmdata::Bytes image = *original;
            // Any length from 0 to the full size can come up; the empty check in the loop below
            // keeps the modulo from dividing by zero.
            image.resize(random() % (image.size() + 1));
            for (int flips = 0; flips < 4 && !image.empty(); ++flips)
                image[random() % image.size()] ^= uint8_t(1u << (random() % 8));
            FMOD_SOUND* sound = nullptr;
            // Either outcome is accepted, since some damage leaves a playable sound; a sound that
            // was created must still release cleanly.
            if (createFromMemory(system, image, &sound) == FMOD_OK) {
                EXPECT_EQ(FMOD_Sound_Release(sound), FMOD_OK);
            }
        }
    }
}

TEST_F(LoopbackSystem, AMissingFileIsNotFound)
{
    FMOD_SOUND* sound = nullptr;
    EXPECT_EQ(FMOD_System_CreateSound(system, "no/such/file.ogg", FMOD_SOFTWARE | FMOD_LOOP_OFF, nullptr, &sound),
              FMOD_ERR_FILE_NOTFOUND);
    EXPECT_EQ(sound, nullptr);
}

// Opening a FIFO for reading normally blocks until a writer appears, which would freeze the
// caller, so the call runs under a watch that reports whether it was held up. Both paths exist,
// hence FMOD_ERR_FILE_BAD and not the not-found code.
TEST_F(LoopbackSystem, AFifoOrAFolderInASoundFilesPlaceIsRefusedAtOnce)
{
    qmtest::TempDir dir;
    const std::filesystem::path fifo = dir.path() / "menu.ogg";
    ASSERT_TRUE(qmtest::FifoWatch::make(fifo));
    for (const std::filesystem::path& path : {fifo, dir.path()}) {
        SCOPED_TRACE(path.string());
        FMOD_SOUND* sound = nullptr;
        // Starts as FMOD_OK so that the check below fails unless the call really stored a refusal.
        FMOD_RESULT result = FMOD_OK;
        EXPECT_FALSE(qmtest::FifoWatch::heldUp([&] {
            result = FMOD_System_CreateSound(system, path.c_str(), FMOD_SOFTWARE | FMOD_LOOP_OFF, nullptr, &sound);
        }));
        EXPECT_EQ(result, FMOD_ERR_FILE_BAD);
        EXPECT_EQ(sound, nullptr);
    }
}

TEST_F(LoopbackSystem, OpenMemoryNeedsTheLengthRecord)
{
    const qmdata::Bytes image = qmdata::wavFile(1, 16, 22050, ramp(64));
    FMOD_SOUND* sound = nullptr;
    EXPECT_EQ(FMOD_System_CreateSound(system, reinterpret_cast<const char*>(image.data()),
                                      FMOD_OPENMEMORY | FMOD_LOOP_OFF, nullptr, &sound),
              FMOD_ERR_INVALID_PARAM);
    FMOD_CREATESOUNDEXINFO tooShort{};
    // A size of 4 covers no more than the cbsize field itself, so the length set next lies outside
    // the declared record and must not be relied on, correct as it is.
    tooShort.cbsize = 4;
    tooShort.length = unsigned(image.size());
    EXPECT_EQ(FMOD_System_CreateSound(system, reinterpret_cast<const char*>(image.data()),
                                      FMOD_OPENMEMORY | FMOD_LOOP_OFF, &tooShort, &sound),
              FMOD_ERR_INVALID_PARAM);
}

} // namespace
