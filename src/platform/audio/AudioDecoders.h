#pragma once
// Decoding of sound files held in memory into clips. Every size inside a file is checked
// against the bytes that are really there; a damaged file gives nullptr and a reason.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"

namespace fp {

// Limits that keep a damaged or hostile file from making us allocate without end.
constexpr int kMinClipSampleRate = 8000;
constexpr int kMaxClipSampleRate = 192000;
constexpr size_t kMaxAudioFileBytes = 64u << 20;
constexpr double kMaxClipSeconds = 600.0;

// RIFF WAVE: PCM 8 (unsigned), 16, 24 and 32 bits, IEEE float 32 bits, also in the
// extensible format; mono or stereo.
std::shared_ptr<AudioClip> decodeWav(const uint8_t* data, size_t size, std::string& error);

// Ogg Vorbis, mono or stereo.
std::shared_ptr<AudioClip> decodeOggVorbis(const uint8_t* data, size_t size, std::string& error);

// Picks the decoder from the file's first bytes, not from its name.
std::shared_ptr<AudioClip> decodeAudioClip(const uint8_t* data, size_t size, std::string& error);

}  // namespace fp
