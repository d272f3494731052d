#pragma once
// The sound device: the software mixer streamed into one OpenAL source through a few small
// buffers, refilled from the mixer once per frame on the main thread. Without a sound device
// (no sound card, no driver) the mixer keeps time silently: clips still start, play for their
// length and end, so the game behaves the same, and one log line says why it is quiet.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/SoftwareMixer.h"

namespace fp {

class Engine;
class Log;

class OpenAlMixer : public SoftwareMixer {
public:
    static constexpr int kOutputRate = 44100;
    static constexpr int kBufferCount = 6;
    static constexpr size_t kFramesPerBuffer = 512;  // about 12 ms each

    // Tries to open the default device; silent (see hasDevice) when it cannot.
    explicit OpenAlMixer(Log& log, bool openDevice = true);
    ~OpenAlMixer() override;
    OpenAlMixer(const OpenAlMixer&) = delete;
    OpenAlMixer& operator=(const OpenAlMixer&) = delete;

    // Makes a mixer the engine's AudioMixer service, refilled after every frame.
    static std::shared_ptr<OpenAlMixer> install(Engine& engine, bool openDevice = true);

    bool hasDevice() const { return m_source != 0; }
    const std::string& deviceName() const { return m_deviceName; }
    // Keeps the device fed; without one, mixes `frameSeconds` of sound into nothing.
    void pump(double frameSeconds);
    // Times the device ran dry and was restarted.
    int underruns() const { return m_underruns; }

private:
    bool openDevice();
    void closeDevice();
    void fill(unsigned buffer);

    Log& m_log;
    void* m_device = nullptr;   // ALCdevice
    void* m_context = nullptr;  // ALCcontext
    unsigned m_source = 0;
    std::array<unsigned, kBufferCount> m_buffers{};
    std::string m_deviceName;
    std::vector<float> m_mix;
    std::vector<int16_t> m_pcm;
    double m_silentFrames = 0;
    int m_underruns = 0;
};

}  // namespace fp
