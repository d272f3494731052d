#include "feedback/UISoundManager.h"

#include <iostream>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"

namespace fp {

// The player that holds the channel, and the log of its engine for requests it cannot take.
struct UISoundManager::Channel {
    UISoundManager* player = nullptr;
    Log* log = nullptr;
};

namespace {

// The engine owns the channel, so it outlives the scenes: a request that arrives after the
// player's scene has gone still finds the log. The callback only watches it.
struct ChannelService {
    std::shared_ptr<UISoundManager::Channel> channel;
};

std::string soundName(int32_t index) { return "UI sound " + std::to_string(index); }

std::shared_ptr<UISoundManager::Channel> channelOf(Engine& engine) {
    if (auto* service = engine.service<ChannelService>()) return service->channel;
    auto service = std::make_shared<ChannelService>();
    service->channel = std::make_shared<UISoundManager::Channel>();
    service->channel->log = &engine.log();
    engine.setService<ChannelService>(service);
    return service->channel;
}

}  // namespace

UISoundManager::dlg_PlayUISound UISoundManager::play_UISound;

void UISoundManager::dlg_PlayUISound::operator()(int32_t SoundIndex) const {
    if (m_target) {
        m_target(SoundIndex);
        return;
    }
    // No engine is known before a player starts: the line goes where the log echoes to.
    std::cerr << soundName(SoundIndex) << " ignored: no UISoundManager has started\n";
}

UISoundManager::UISoundManager(const UISoundManager& other) : ComponentOf<UISoundManager>(other), Sounds(other.Sounds) {}

UISoundManager::~UISoundManager() {
    if (auto channel = m_Channel.lock(); channel && channel->player == this) channel->player = nullptr;
}

void UISoundManager::start() {
    Engine& e = engine();
    if (!node()->getComponent<AudioSource>())
        e.log().write("UISoundManager on " + node()->path() + ": no AudioSource on its node, UI sounds stay silent");

    auto channel = channelOf(e);
    channel->player = this;
    m_Channel = channel;
    std::weak_ptr<Channel> watched = channel;
    play_UISound = dlg_PlayUISound([watched](int32_t SoundIndex) {
        auto now = watched.lock();
        if (!now) {
            std::cerr << soundName(SoundIndex) << " ignored: the UISoundManager's engine has ended\n";
        } else if (!now->player) {
            now->log->write(soundName(SoundIndex) + " ignored: the UISoundManager that started last is gone");
        } else {
            now->player->Play_UISound(SoundIndex);
        }
    });
}

void UISoundManager::Play_UISound(int32_t SoundIndex) {
    const bool hasClip =
        SoundIndex >= 0 && static_cast<size_t>(SoundIndex) < Sounds.size() && Sounds[static_cast<size_t>(SoundIndex)];
    if (!hasClip) {
        engine().log().write(soundName(SoundIndex) + " ignored: UISoundManager on " + node()->path() +
                             " has no clip for it");
        return;
    }
    // Looked up each time: the output may have been removed since the start.
    if (auto* output = node()->getComponent<AudioSource>()) output->playOneShot(Sounds[static_cast<size_t>(SoundIndex)], 1.0f);
}

}  // namespace fp
