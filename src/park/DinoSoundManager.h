#pragma once
// The played dinosaur's sounds, on a direct child of its root: a step and a bite, which the
// animation clips ask for through Play_Audio (0: step, 1: bite).
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Component.h"

namespace fp {

struct AudioClip;
class AudioSource;

class DinoSoundManager : public ComponentOf<DinoSoundManager> {
public:
    void awake() override;
    void Play_Audio(int soundIdx);

    const std::shared_ptr<AudioClip>& ClipWalk() const { return clipWalk; }
    const std::shared_ptr<AudioClip>& ClipAttack() const { return clipAttack; }
    AudioSource* Output() const { return m_SoundOutput; }

private:
    AudioSource* m_SoundOutput = nullptr;
    std::shared_ptr<AudioClip> clipWalk;
    std::shared_ptr<AudioClip> clipAttack;
    int32_t m_Index = 0;
    std::array<std::string, 6> str_Index{"Triceratops", "Apatosaurus",   "Maiasaura",
                                         "Stegosaurus", "Tyrannosaurus", "Edmontonia"};
};

}  // namespace fp
