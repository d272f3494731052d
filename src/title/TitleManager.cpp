/*
 * Runs the title scene from its first frame until the next scene loads. The start looks up the
 * scene's nodes, keeps the title's size and the label's colours as base values, and queues the
 * first explosion, which also opens the scene to taps. Each frame then advances two separate
 * clocks: one drives the jaw and the title's size, the other the label's alpha, the panel's swing
 * and the later explosions. A tap hands over to the fade sequence, whose flag stops this frame
 * work.
 */
#include "title/TitleManager.h"

#include <string>

#include "data/StoredSettings.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Node.h"
#include "platform/storage/DeviceLanguage.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextOutline.h"

namespace fp {

namespace {

constexpr float kJawCycle = 2.5f;      // seconds: the slow rise while the mouth shuts, then the bite
constexpr float kJawSlowPhase = 2.0f;
constexpr float kSlowRisePerFrame = 0.2f;
// The title's size carries over from cycle to cycle, so growth and shrinking must balance: at 60
// frames a second, 120 frames of 0.15 add 18 and 30 frames of 0.6 take 18 away. A change to one
// rate or phase length needs a matching change to the other.
constexpr float kSlowGrowPerFrame = 0.15f;
constexpr float kQuickFallPerFrame = 0.8f;
constexpr float kQuickShrinkPerFrame = 0.6f;
constexpr float kLabelCycle = 4.0f;
constexpr float kLabelFadeInEnd = 1.5f;
// 1.5 s times 0.67 is 1.005, so the label is at about full strength when the fade-in ends.
constexpr float kLabelFadeInRate = 0.67f;
constexpr float kLabelFadeOutStart = 3.0f;
constexpr float kBobTurn = 2.0f;       // seconds into the label cycle: the panel turns upwards
constexpr float kBobSpeed = 10.0f;     // canvas units a second
constexpr int kCyclesBetweenExplosions = 3;
constexpr float kFirstExplosionSeconds = 1.0f;
constexpr float kFadeStepSeconds = 0.05f;

template <class T>
T* componentOn(Node* n) {
    return n ? n->getComponent<T>() : nullptr;
}

// Like the helpers around it, does nothing for a null pointer, so a scene with a missing node
// still runs without that part.
void setActive(Node* n, bool active) {
    if (n) n->setActive(active);
}

void setAnchoredY(RectTransform* rect, float y) {
    if (rect) rect->setAnchoredPosition({rect->anchoredPosition().x, y});
}

void moveAnchoredY(RectTransform* rect, float dy) {
    if (rect) setAnchoredY(rect, rect->anchoredPosition().y + dy);
}

void setTurn(RectTransform* rect, float degrees) {
    if (rect) rect->node()->setLocalEulerAngles({0, 0, degrees});
}

Color withAlpha(Color c, float alpha) {
    c.a = alpha;
    return c;
}

}  // namespace

// ---- Scene start ----------------------------------------------------------------------------

void TitleManager::start() {
    // The order matters: the nodes must be found before anything below uses them, and the language
    // must be stored before the label's text is chosen by it.
    Add_AudioSources();
    Find_SceneNodes();
    Choose_FirstLanguage();
    Set_TapText();
    setActive(eff_Fireball, false);
    if (rect_Title) m_fSizeTitle = {rect_Title->rect().width, rect_Title->rect().height};
    if (txt_Tap) c_Title = txt_Tap->color;
    if (txt_TapOutline) c_Out = txt_TapOutline->color;
    m_fTimeJaw = 0;
    m_fTimeTap = 0;
    m_fAlpha = 1;
    m_iCountExplode = 0;
    setActive(panel_Fade, false);
    isFading = false;
    startSequence(FirstExplosion());
}

void TitleManager::Add_AudioSources() {
    m_ExplodeSource = node()->addComponent<AudioSource>();
    m_ExplodeSource->loop = false;
    m_ExplodeSource->clip = snd_Explode;
    m_BgmSource = node()->addComponent<AudioSource>();
    m_BgmSource->loop = true;
    m_BgmSource->clip = bgm_Drums;
    m_BgmSource->play();
}

// Logs each node it cannot find and leaves the matching pointer null. Without Panel_Main its
// children are not looked up, so that gives one log line instead of six.
void TitleManager::Find_SceneNodes() {
    Log& log = engine().log();
    auto need = [&log](Node* n, const char* what) {
        if (!n) log.write(std::string("title scene: missing ") + what);
        return n;
    };
    Node* main = need(node()->findChild("Panel_Main"), "Panel_Main");
    Node* tap = need(node()->findChild("Txt_Tap"), "Txt_Tap");
    Node* parent = node()->parent();
    panel_Fade = need(parent ? parent->findChild("Panel_Fade") : nullptr, "Panel_Fade");
    if (main) {
        eff_Fireball = need(main->findChild("FireballExplode"), "Panel_Main/FireballExplode");
        eff_WhiteSmoke = need(main->findChild("WhiteSmoke"), "Panel_Main/WhiteSmoke");
        rect_Head = componentOn<RectTransform>(need(main->findChild("Img_Head"), "Panel_Main/Img_Head"));
        rect_Jaw = componentOn<RectTransform>(need(main->findChild("Img_Jaw"), "Panel_Main/Img_Jaw"));
        rect_Title = componentOn<RectTransform>(need(main->findChild("Img_Title"), "Panel_Main/Img_Title"));
    }
    rect_Main = componentOn<RectTransform>(main);
    img_Fade = componentOn<Image>(panel_Fade);
    txt_Tap = componentOn<Text>(tap);
    txt_TapOutline = componentOn<TextOutline>(tap);
}

// Stores 1 for a Korean device and 0 for any other, the values Set_TapText reads back.
void TitleManager::Choose_FirstLanguage() {
    Settings& settings = engine().settings();
    if (settings.hasKey(kLanguageKey)) return;
    settings.setInt(kLanguageKey, DeviceLanguage::of(engine()).isKorean() ? 1 : 0);
}

void TitleManager::Set_TapText() {
    if (!txt_Tap) return;
    txt_Tap->text = engine().settings().getInt(kLanguageKey, 0) <= 0 ? "Tap to Start." : "시작하려면 터치하세요.";
}

// Taps are ignored until this wait is over, so a fade can never start ahead of the first
// explosion.
Sequence TitleManager::FirstExplosion() {
    co_await waitSeconds(kFirstExplosionSeconds);
    isActivated = true;
    Explode();
}

void TitleManager::Explode() {
    setActive(eff_Fireball, true);
    if (snd_Explode) m_ExplodeSource->playOneShot(snd_Explode);
}

// ---- The frame ------------------------------------------------------------------------------

void TitleManager::update() {
    if (isFading) return;
    const Input& input = engine().input();
    if ((input.getButtonDown("Fire1") || input.getButtonDown("Cancel")) && isActivated) startSequence(Do_FadeOut());
    const float frameTime = engine().time().deltaTime();
    Animate_Jaw(frameTime);
    Animate_Label(frameTime);
    Bob_MainPanel(frameTime);
}

// The clock goes back to 0 rather than keeping the remainder, and head, jaw and turn return to
// fixed values, so uneven frames cannot add up to a drift.
void TitleManager::Animate_Jaw(float frameTime) {
    m_fTimeJaw += frameTime;
    if (m_fTimeJaw > kJawCycle) {
        m_fTimeJaw = 0;
        setAnchoredY(rect_Head, kHeadHeight);
        setAnchoredY(rect_Jaw, kJawHeight);
        setTurn(rect_Jaw, kJawOpenDegrees);
    }
    if (m_fTimeJaw < kJawSlowPhase) {
        moveAnchoredY(rect_Head, kSlowRisePerFrame);
        moveAnchoredY(rect_Jaw, kSlowRisePerFrame);
        // Falls from 25 degrees to 0 over the slow phase: at 1 s it is 25 - 12.5 * 1 = 12.5.
        setTurn(rect_Jaw, kJawOpenDegrees - kJawOpenDegrees / kJawSlowPhase * m_fTimeJaw);
        m_fSizeTitle += Vec2(kSlowGrowPerFrame);
        if (rect_Title) rect_Title->setSize(m_fSizeTitle);
    } else if (m_fTimeJaw < kJawCycle) {
        // Opens again within the last half second: at 2.25 s it is 0.25 * 25 / 0.5 = 12.5 degrees.
        setTurn(rect_Jaw, (m_fTimeJaw - kJawSlowPhase) * kJawOpenDegrees / (kJawCycle - kJawSlowPhase));
        moveAnchoredY(rect_Head, -kQuickFallPerFrame);
        moveAnchoredY(rect_Jaw, -kQuickFallPerFrame);
        m_fSizeTitle -= Vec2(kQuickShrinkPerFrame);
        if (rect_Title) rect_Title->setSize(m_fSizeTitle);
    }
}

// Must run before Bob_MainPanel, which reads the clock advanced here and moves on from the height
// reset here.
void TitleManager::Animate_Label(float frameTime) {
    m_fTimeTap += frameTime;
    if (m_fTimeTap > kLabelCycle) {
        m_fTimeTap = 0;
        Set_LabelAlpha(0);
        setAnchoredY(rect_Main, kMainHeight);
        if (++m_iCountExplode >= kCyclesBetweenExplosions) {
            m_iCountExplode = 0;
            Explode();
        }
    }
    const float t = m_fTimeTap;
    // Between 1.5 s and 3 s neither branch runs and the label keeps its last alpha. From 3 s it
    // fades by the time left: at 3.5 s the alpha is 0.5.
    if (t < kLabelFadeInEnd)
        Set_LabelAlpha(t * kLabelFadeInRate);
    else if (t > kLabelFadeOutStart)
        Set_LabelAlpha(kLabelCycle - t);
}

void TitleManager::Set_LabelAlpha(float alpha) {
    m_fAlpha = alpha;
    if (txt_Tap) txt_Tap->color = withAlpha(c_Title, alpha);
    if (txt_TapOutline) txt_TapOutline->color = withAlpha(c_Out, alpha);
}

// Scaled by the frame time: about 20 units down in the first two seconds of the label cycle and 20
// up in the next two.
void TitleManager::Bob_MainPanel(float frameTime) {
    const float direction = m_fTimeTap < kBobTurn ? -1.0f : 1.0f;
    moveAnchoredY(rect_Main, direction * kBobSpeed * frameTime);
}

// ---- Leaving --------------------------------------------------------------------------------

Sequence TitleManager::Do_FadeOut() {
    setActive(eff_Fireball, false);
    setActive(eff_WhiteSmoke, false);
    m_ExplodeSource->stop();
    m_BgmSource->stop();
    setActive(panel_Fade, true);
    // From here on update() returns at once, so a second tap cannot start another fade and no
    // further explosion is set off.
    isFading = true;
    // Nine steps of a tenth: the next scene comes in before the black is full.
    for (int step = 1;; ++step) {
        if (img_Fade) img_Fade->color = Color(0, 0, 0, 0.1f * static_cast<float>(step));
        // Checked before the wait, so the ninth step loads the scene at once: eight waits, about
        // 0.4 s in all.
        if (step >= kFadeSteps) {
            engine().loadScene(kNextScene);
            co_return;
        }
        co_await waitSeconds(kFadeStepSeconds);
    }
}

}  // namespace fp
