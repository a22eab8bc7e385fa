/*
 * Opens an OpenAL output and, for the loopback device, makes its time pass. Output::open tries the
 * default device only for the automatic selection and otherwise, or when that fails, opens the
 * loopback device. That device is then rendered either by render on the caller's thread or by the
 * pacing thread, never both, as kind_ decides. The two threads share stopPacing_, guarded by
 * pacerLock_, and the destructor ends the pacing thread before it closes the device.
 */
#include "FmodOutput.h"

#include <AL/alext.h>

#include <chrono>
#include <vector>

namespace FMOD {
namespace {

// The pacing thread wakes this often and renders what is due since its start.
constexpr std::chrono::milliseconds kPacingPeriod{5};
// After a stall longer than this, the missed time is dropped, not caught up.
constexpr uint64_t kMaxBacklogFrames = FMOD_STANDIN_MIXRATE / 10;
// Upper limit of one render call, which also fixes the size of the pacing thread's scratch buffer.
constexpr unsigned int kRenderChunkFrames = 1024;
constexpr int kStereo = 2;

struct LoopbackCalls {
    LPALCLOOPBACKOPENDEVICESOFT openDevice = nullptr;
    LPALCISRENDERFORMATSUPPORTEDSOFT isFormatSupported = nullptr;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
};

// Looks the extension's functions up once. Without the extension all pointers stay null, which
// openLoopback checks before anything else uses them.
const LoopbackCalls& loopbackCalls()
{
    static const LoopbackCalls calls = [] {
        LoopbackCalls c;
        if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE)
            return c;
        c.openDevice = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        c.isFormatSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
            alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
        c.renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
            alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        return c;
    }();
    return calls;
}

} // namespace

std::unique_ptr<Output> Output::open(FMOD_STANDIN_OUTPUT selection)
{
    // The constructor is private, so std::make_unique cannot be used here.
    std::unique_ptr<Output> output(new Output);
    if (selection == FMOD_STANDIN_OUTPUT_AUTO && output->openDevice()) {
        output->kind_ = FMOD_STANDIN_OUTPUT_DEVICE;
        return output;
    }
    if (!output->openLoopback())
        return nullptr;
    if (selection == FMOD_STANDIN_OUTPUT_LOOPBACK_MANUAL) {
        output->kind_ = FMOD_STANDIN_OUTPUT_LOOPBACK_MANUAL;
    } else {
        output->kind_ = FMOD_STANDIN_OUTPUT_LOOPBACK_CLOCK;
        output->startPacing();
    }
    return output;
}

// On failure both members are null again, so open can go on to openLoopback with the same object.
bool Output::openDevice()
{
    device_ = alcOpenDevice(nullptr);
    if (device_ == nullptr)
        return false;
    context_ = alcCreateContext(device_, nullptr);
    if (context_ == nullptr) {
        alcCloseDevice(device_);
        device_ = nullptr;
        return false;
    }
    return true;
}

bool Output::openLoopback()
{
    const LoopbackCalls& calls = loopbackCalls();
    if (calls.openDevice == nullptr || calls.renderSamples == nullptr || calls.isFormatSupported == nullptr)
        return false;
    device_ = calls.openDevice(nullptr);
    if (device_ == nullptr)
        return false;
    if (calls.isFormatSupported(device_, FMOD_STANDIN_MIXRATE, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) != ALC_TRUE) {
        alcCloseDevice(device_);
        device_ = nullptr;
        return false;
    }
    // Pairs of key and value ended by a zero. They must agree with the buffers given to
    // renderSamples: two floats per frame.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,           ALC_FREQUENCY,   FMOD_STANDIN_MIXRATE,
                                 0};
    context_ = alcCreateContext(device_, attributes);
    if (context_ == nullptr) {
        alcCloseDevice(device_);
        device_ = nullptr;
        return false;
    }
    return true;
}

Output::~Output()
{
    if (pacer_.joinable()) {
        {
            // pace holds this lock except while it waits, so the flag cannot change between its
            // check and its wait, and the notification is not lost.
            std::lock_guard<std::mutex> lock(pacerLock_);
            stopPacing_ = true;
        }
        pacerWake_.notify_all();
        pacer_.join();
    }
    // A context should not be current when it is destroyed, and it has to go before its device.
    if (alcGetCurrentContext() == context_)
        alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
}

// The current context is process-wide, so with several systems each must select its own before
// making al calls.
void Output::makeCurrent() const
{
    if (alcGetCurrentContext() != context_)
        alcMakeContextCurrent(context_);
}

FMOD_RESULT Output::render(float* out, unsigned int frames)
{
    if (kind_ != FMOD_STANDIN_OUTPUT_LOOPBACK_MANUAL)
        return FMOD_ERR_UNSUPPORTED;
    if (out == nullptr && frames > 0)
        return FMOD_ERR_INVALID_PARAM;
    // Works through the request in chunks: 2500 frames become 1024, 1024 and 452. out moves on by
    // two floats per frame.
    while (frames > 0) {
        const unsigned int chunk = frames < kRenderChunkFrames ? frames : kRenderChunkFrames;
        loopbackCalls().renderSamples(device_, out, ALCsizei(chunk));
        out += size_t(chunk) * kStereo;
        frames -= chunk;
    }
    return FMOD_OK;
}

void Output::startPacing()
{
    pacer_ = std::thread([this] { pace(); });
}

// Renders, into a scratch buffer, as many frames as wall-clock time asks for.
void Output::pace()
{
    using Clock = std::chrono::steady_clock;
    std::vector<float> scratch(size_t(kRenderChunkFrames) * kStereo);
    const Clock::time_point start = Clock::now();
    uint64_t rendered = 0;
    std::unique_lock<std::mutex> lock(pacerLock_);
    while (!stopPacing_) {
        // Waking early does no harm, since the work is computed from the clock and not from the
        // number of wake-ups.
        pacerWake_.wait_for(lock, kPacingPeriod);
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
        // Counting from the start keeps rounding from adding up: 5 ms gives 220 frames, 10 ms
        // gives 441.
        const uint64_t due = uint64_t(elapsed.count()) * FMOD_STANDIN_MIXRATE / 1000000u;
        // rendered never passes due, so the unsigned difference cannot wrap. With due 44100 and
        // rendered 22050, rendered jumps to 39690 and only 4410 frames are mixed.
        if (due - rendered > kMaxBacklogFrames)
            rendered = due - kMaxBacklogFrames;
        while (rendered < due) {
            const uint64_t chunk = std::min<uint64_t>(due - rendered, kRenderChunkFrames);
            loopbackCalls().renderSamples(device_, scratch.data(), ALCsizei(chunk));
            rendered += chunk;
        }
    }
}

} // namespace FMOD
