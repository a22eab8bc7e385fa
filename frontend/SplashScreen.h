#pragma once

#include "MenuToolkit.h"

#include <functional>

class EmulatorBase;

// The first scene's layer: the program's one-time initialisation (transient
// flags, sound preloads, progress files, first-run bindings, menu strings,
// achievement records, the store bridge), then three splash pictures one
// after the other over 7.5 s, then the game object and the main menu. It
// takes no input, so it cannot be skipped.
class SplashScreen : public cocos2d::CCLayer {
public:
    static constexpr const char* kSplashPictures[] = {
        "ressources/splash/splash_oriel",
        "ressources/splash/splash_kestrel",
        "ressources/splash/splash_vostra",
    };
    static constexpr int kSplashCount = 3;
    static constexpr float kFadeSeconds = 0.5f;
    static constexpr float kHoldSeconds = 1.5f;
    // Each picture's turn: fade in, hold, fade out.
    static constexpr float kTurnSeconds = kFadeSeconds + kHoldSeconds + kFadeSeconds;
    static constexpr float kSplashSeconds = kSplashCount * kTurnSeconds;

    static SplashScreen* node() { return makeScreen<SplashScreen>(); }

    // False only when the layer itself cannot be made.
    bool init() override;

    // The end of the last picture: the game object is made and attached to
    // the emulator host, and the main menu follows.
    void onSplashFinished(cocos2d::CCNode* sender);

    // Makes the game object the host runs; the program's game by default.
    using GameFactory = std::function<EmulatorBase*()>;
    static void setGameFactory(GameFactory factory);

private:
    void showSplashPictures();
};
