/*
 * Finds the walk and attack clips by the name of the copied model it sits on, then plays them by
 * index through an audio source it adds to its own node.
 */
#include "park/DinoSoundManager.h"

#include "platform/assets/AssetRegistry.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"

namespace fp {

namespace {
// A fresh copy is named after its resource plus "(Clone)", seven characters.
constexpr size_t kCopySuffixLength = 7;
}  // namespace

void DinoSoundManager::awake() {
    const Node* root = node()->parent();
    // A parent called "Triceratops(Clone)" gives "Triceratops"; a name of seven characters or
    // fewer gives an empty one, and no clips are looked up.
    const std::string& copyName = root ? root->name() : node()->name();
    const std::string name =
        copyName.size() > kCopySuffixLength ? copyName.substr(0, copyName.size() - kCopySuffixLength) : std::string();
    m_SoundOutput = node()->addComponent<AudioSource>();
    m_SoundOutput->loop = false;
    auto* assets = engine().service<AssetRegistry>();
    if (!assets || name.empty()) return;
    clipWalk = assets->get<AudioClip>("Audios/" + name + "/snd_walk");
    clipAttack = assets->get<AudioClip>("Audios/" + name + "/snd_attack");
}

// An index other than 0 or 1, or a clip that was not found, plays nothing.
void DinoSoundManager::Play_Audio(int soundIdx) {
    if (!m_SoundOutput) return;
    if (soundIdx == 0 && clipWalk) m_SoundOutput->playOneShot(clipWalk);
    if (soundIdx == 1 && clipAttack) m_SoundOutput->playOneShot(clipAttack);
}

}  // namespace fp
