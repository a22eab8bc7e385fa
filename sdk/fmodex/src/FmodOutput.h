#pragma once

#include "fmod.hpp"
#include "fmod_standin.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace FMOD {

// An OpenAL device with one context: the default device, or OpenAL Soft's
// loopback device, which a thread renders at wall-clock pace (so time passes
// for sounds without a sound card) or which the caller renders by hand.
class Output {
public:
    // Opens the output the selection asks for; null when none opens.
    static std::unique_ptr<Output> open(FMOD_STANDIN_OUTPUT selection);
    ~Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    FMOD_STANDIN_OUTPUT kind() const { return kind_; }

    // Makes this output's context the current one of the process.
    void makeCurrent() const;

    // Renders frames on a manually rendered loopback device.
    FMOD_RESULT render(float* out, unsigned int frames);

private:
    Output() = default;
    bool openDevice();
    bool openLoopback();
    void startPacing();
    void pace();

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    FMOD_STANDIN_OUTPUT kind_ = FMOD_STANDIN_OUTPUT_DEVICE;

    std::thread pacer_;
    std::mutex pacerLock_;
    std::condition_variable pacerWake_;
    bool stopPacing_ = false;
};

} // namespace FMOD
