/*
 * Supplies neutral defaults for optional player operations; refreshVolume feeds the current volume
 * back through setVolume.
 */
#include "audio/AudioPlayer.h"

AudioPlayer::~AudioPlayer() = default;

void AudioPlayer::setPan(float) {}

float AudioPlayer::pan() const { return 0.0f; }

void AudioPlayer::refreshVolume() { setVolume(volume()); }

bool AudioPlayer::reservedFlag() const { return false; }

void AudioPlayer::reservedAction() {}
