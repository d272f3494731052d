#pragma once
// The title scene the game opens with, on the node that holds "Panel_Main" and "Txt_Tap": the
// drum loop plays, the dinosaur head bobs and bites over the lettering (a 2.5 s jaw cycle), the
// "Tap to Start." label fades in and out (a 4 s cycle) while the panel swings up and down, and
// a fireball goes off with its sound at 1 s and after every third label cycle (about every
// 12 s). From the first explosion on, a tap or the back key stops the sound, fades towards
// black in nine steps of 0.05 s and loads "scPuzzle".
//
// The jaw and the panel move fixed amounts per drawn frame, not per second: at 60 frames a
// second the jaw's rise and fall cancel out within each cycle.
//
// On the first start it stores the device's language as the stored setting "Language"; a
// stored choice is never overwritten here.
#include <cstdint>
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace fp {

struct AudioClip;
class AudioSource;
class Image;
class Node;
class RectTransform;
class Text;
class TextOutline;

class TitleManager : public ComponentOf<TitleManager> {
public:
    static constexpr const char* kNextScene = "scPuzzle";
    static constexpr float kHeadHeight = 94.0f;    // anchored heights at the start of each jaw cycle
    static constexpr float kJawHeight = -74.0f;
    static constexpr float kMainHeight = 40.0f;    // the panel's height at the start of each label cycle
    static constexpr float kJawOpenDegrees = 25.0f;
    static constexpr int kFadeSteps = 9;           // alphas 0.1 .. 0.9, then the next scene

    std::shared_ptr<AudioClip> snd_Explode;
    std::shared_ptr<AudioClip> bgm_Drums;

    void start() override;
    void update() override;

private:
    void Add_AudioSources();
    void Find_SceneNodes();
    void Choose_FirstLanguage();
    void Set_TapText();
    void Animate_Jaw(float frameTime);
    void Animate_Label(float frameTime);
    void Bob_MainPanel(float frameTime);
    void Explode();
    void Set_LabelAlpha(float alpha);
    Sequence FirstExplosion();
    Sequence Do_FadeOut();

    AudioSource* m_ExplodeSource = nullptr;
    AudioSource* m_BgmSource = nullptr;
    Node* eff_Fireball = nullptr;
    Node* eff_WhiteSmoke = nullptr;
    Node* panel_Fade = nullptr;
    RectTransform* rect_Main = nullptr;
    RectTransform* rect_Head = nullptr;
    RectTransform* rect_Jaw = nullptr;
    RectTransform* rect_Title = nullptr;
    Image* img_Fade = nullptr;
    Text* txt_Tap = nullptr;
    TextOutline* txt_TapOutline = nullptr;
    Vec2 m_fSizeTitle{0, 0};
    Color c_Title;
    Color c_Out;
    float m_fTimeJaw = 0;
    float m_fTimeTap = 0;
    float m_fAlpha = 1;
    int32_t m_iCountExplode = 0;
    bool isFading = false;
    bool isActivated = false;
};

}  // namespace fp
