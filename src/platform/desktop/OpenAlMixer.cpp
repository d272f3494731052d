/*
 * Sends the SoftwareMixer's sound to an OpenAL device, or runs it without one so that voices still
 * move on. Opening fills a ring of buffers and starts one source; from then on a hook after each
 * engine frame calls pump, which refills the buffers the source has finished with. With a device,
 * playback sets how much is mixed; without one, frame time does. The source, its buffers and the
 * mixing scratch space are shared by these steps, and closeDevice releases them in reverse order
 * of creation.
 */
#include "platform/desktop/OpenAlMixer.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

#if defined(__unix__) && !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <unistd.h>
#define FP_CAN_QUIET_STDERR 1
#endif

namespace fp {

namespace {

// The audio libraries print their own complaints to stderr when there is no sound card; the
// game says it once in its log instead.
class QuietStderr {
public:
    QuietStderr() {
#ifdef FP_CAN_QUIET_STDERR
        // Flushed before the switch, so text already waiting still reaches the real stderr. The
        // switch covers the whole process: what other threads print meanwhile is dropped too.
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        int null = open("/dev/null", O_WRONLY);
        if (m_saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
#endif
    }
    ~QuietStderr() {
#ifdef FP_CAN_QUIET_STDERR
        std::fflush(stderr);
        // Still -1 when stderr could not be duplicated; it was then never redirected.
        if (m_saved >= 0) {
            dup2(m_saved, STDERR_FILENO);
            close(m_saved);
        }
#endif
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int m_saved = -1;
};

ALCdevice* device(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* context(void* p) { return static_cast<ALCcontext*>(p); }

int16_t toPcm(float s) { return static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f)); }

}  // namespace

OpenAlMixer::OpenAlMixer(Log& log, bool open) : SoftwareMixer(kOutputRate), m_log(log) {
    if (!open) {
        m_log.write("sound: off; the game runs silent");
        return;
    }
    // Opening can fail halfway, with a device or context already made.
    if (!openDevice()) closeDevice();
}

OpenAlMixer::~OpenAlMixer() { closeDevice(); }

std::shared_ptr<OpenAlMixer> OpenAlMixer::install(Engine& engine, bool open) {
    auto mixer = std::make_shared<OpenAlMixer>(engine.log(), open);
    engine.setService<AudioMixer>(mixer);
    // A weak link, so the hook does not keep the mixer alive and does nothing once it is gone.
    std::weak_ptr<OpenAlMixer> weak = mixer;
    Engine* e = &engine;  // the hooks belong to the engine, so it outlives them
    engine.addFrameHook(Engine::Phase::AfterFrame, [weak, e] {
        if (auto m = weak.lock()) m->pump(e->time().deltaTime());
    });
    return mixer;
}

bool OpenAlMixer::openDevice() {
    std::string why;
    {
        QuietStderr quiet;
        m_device = alcOpenDevice(nullptr);
        if (!m_device) why = "no sound device could be opened";
        if (m_device) {
            m_context = alcCreateContext(device(m_device), nullptr);
            if (!m_context || !alcMakeContextCurrent(context(m_context))) why = "the sound device has no usable context";
        }
    }
    if (!why.empty()) {
        m_log.write("sound: " + why + "; the game runs silent");
        return false;
    }
    if (const ALCchar* name = alcGetString(device(m_device), ALC_DEVICE_SPECIFIER)) m_deviceName = name;
    // Clears any older error, so the check below judges only the two calls that create objects.
    alGetError();
    alGenSources(1, &m_source);
    alGenBuffers(kBufferCount, m_buffers.data());
    if (alGetError() != AL_NO_ERROR) {
        m_log.write("sound: the sound device refuses to play; the game runs silent");
        return false;
    }
    alSourcef(m_source, AL_GAIN, 1.0f);
    alSourcei(m_source, AL_SOURCE_RELATIVE, AL_TRUE);
    // The queue is full before playback starts; a source with nothing queued would stop at once.
    for (unsigned buffer : m_buffers) fill(buffer);
    alSourceQueueBuffers(m_source, kBufferCount, m_buffers.data());
    alSourcePlay(m_source);
    m_log.write("sound: playing on " + (m_deviceName.empty() ? std::string("the default device") : m_deviceName));
    return true;
}

// Safe to repeat, since each handle is zeroed once released. OpenAL will not delete a buffer still
// attached to a source, nor close a device that still has a context, hence the order.
void OpenAlMixer::closeDevice() {
    if (m_source) {
        alSourceStop(m_source);
        alSourcei(m_source, AL_BUFFER, 0);
        alDeleteSources(1, &m_source);
        m_source = 0;
    }
    if (m_buffers[0]) {
        alDeleteBuffers(kBufferCount, m_buffers.data());
        m_buffers.fill(0);
    }
    if (m_context) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context(m_context));
        m_context = nullptr;
    }
    if (m_device) {
        alcCloseDevice(device(m_device));
        m_device = nullptr;
    }
}

void OpenAlMixer::fill(unsigned buffer) {
    m_mix.resize(2 * kFramesPerBuffer);
    mixInto(m_mix.data(), kFramesPerBuffer);
    m_pcm.resize(m_mix.size());
    std::transform(m_mix.begin(), m_mix.end(), m_pcm.begin(), toPcm);
    // OpenAL copies the samples, so the next buffer can reuse m_pcm.
    alBufferData(buffer, AL_FORMAT_STEREO16, m_pcm.data(), static_cast<ALsizei>(m_pcm.size() * sizeof(int16_t)),
                 outputRate());
}

void OpenAlMixer::pump(double frameSeconds) {
    if (!hasDevice()) {
        // Voices advance as if heard, a frame's worth at a time.
        if (!std::isfinite(frameSeconds) || frameSeconds <= 0) return;
        // The fraction carries over, so rounding never slows the voices: at a rate of 1000, frames
        // of 0.0625 s mix 62, then 63.
        m_silentFrames += frameSeconds * outputRate();
        auto frames = static_cast<size_t>(std::floor(m_silentFrames));
        m_silentFrames -= static_cast<double>(frames);
        m_mix.resize(2 * frames);
        if (frames) mixInto(m_mix.data(), frames);
        return;
    }
    ALint processed = 0;
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    // A buffer must leave the queue before it can be refilled; it rejoins at the end, which keeps
    // the sound in order.
    for (ALint i = 0; i < processed; ++i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_source, 1, &buffer);
        fill(buffer);
        alSourceQueueBuffers(m_source, 1, &buffer);
    }
    ALint state = AL_PLAYING;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    // A source that runs dry stops by itself, as after a long frame. It is restarted only after
    // the refill, when there is something new to play.
    if (state != AL_PLAYING) {
        ++m_underruns;
        alSourcePlay(m_source);
    }
}

}  // namespace fp
