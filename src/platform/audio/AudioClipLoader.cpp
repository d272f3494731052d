/*
 * Reads a whole sound file into memory and lets its first four bytes choose the decoder.
 */
#include <cstring>
#include <filesystem>

#include "platform/audio/AudioDecoders.h"
#include "platform/storage/Files.h"

namespace fp {

// The size is tested before the comparison, so null or very short data ends in the error below.
std::shared_ptr<AudioClip> decodeAudioClip(const uint8_t* data, size_t size, std::string& error) {
    if (data && size >= 4 && std::memcmp(data, "RIFF", 4) == 0) return decodeWav(data, size, error);
    if (data && size >= 4 && std::memcmp(data, "OggS", 4) == 0) return decodeOggVorbis(data, size, error);
    error = "neither a WAV nor an Ogg Vorbis file";
    return nullptr;
}

std::shared_ptr<AudioClip> loadAudioClipFile(const std::string& file, std::string& error) {
    std::string why;
    auto bytes = readFile(file, kMaxAudioFileBytes, &why);
    if (!bytes) {
        error = why;
        return nullptr;
    }
    auto clip = decodeAudioClip(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), error);
    // Bytes in memory carry no file name, so the clip is named here: "a/roar.ogg" gives "roar".
    if (clip) clip->name = std::filesystem::path(file).stem().string();
    return clip;
}

}  // namespace fp
