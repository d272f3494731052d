#pragma once
// The park scene's controller: the menu of the six dinosaurs (a small animated model for each
// earned one, a condition text for the others, a badge on the newest), the fades between the
// menu, play mode and the way out, and the touch control of the played dinosaur: taps on the
// ground walk it there, a finger on it lifts and carries it, and let go it falls, turns to
// the viewer and bites.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Geometry.h"

namespace fp {

struct AudioClip;
class AudioSource;
class Camera;
class DinoCtrl;
class Image;
class Node;
class RectTransform;

class CollectionManager : public ComponentOf<CollectionManager> {
public:
    enum class ParkState { StartMenu = 0, MenuToBack = 1, MenuToPlay = 2, PlayToMenu = 3 };

    struct DinoInfo {
        Node* Obj = nullptr;
        Node* Tr = nullptr;
        DinoCtrl* dinoCtrl = nullptr;
    };

    std::vector<std::shared_ptr<AudioClip>> snd_Clips;  // [0] going back, [1] choosing a dinosaur
    std::shared_ptr<AudioClip> snd_BGM;

    void start() override;
    void update() override;

    void Button_GoBack();
    void Button_Menu();
    void Button_Select(int idx);
    void Play_Clip(int idx);
    void Set_MenuDinoPosition(float amount);
    void Set_MenuDinoPosition(bool isFront);
    void Start_Play();
    void onMouseEvent();
    Vec3 Get_MouseWorldPos() const;

    // What tests and the autoplay look at.
    ParkState State() const { return parkState; }
    bool IsFading() const { return isFading; }
    bool IsLifted() const { return isLifted; }
    bool IsTouched() const { return isTouched; }
    const DinoInfo& PlayedDino() const { return m_Dino; }
    const std::vector<Node*>& MenuDinos() const { return list_MenuDino; }
    AudioSource* BgmSource() const { return m_BgmSource; }

    static const std::array<std::array<std::string, 6>, 2> str_Dinosaurs;
    static const std::array<std::array<std::string, 6>, 2> str_Conditions;

private:
    Sequence Do_FadeIn();
    Sequence Do_FadeOut();
    void lookUpScene();
    void buildMenu();
    void placeBadge();
    void transitionAfterFadeOut();
    void aimCamera();
    void dropStep();
    void landDinosaur();
    void touchDinosaur();
    void tapTerrain(const Ray& ray);
    void setFadeAlpha(float alpha);
    void setMenuDepth(float depth);

    ParkState parkState = ParkState::StartMenu;
    std::vector<DinoInfo> m_Dinos;
    DinoInfo m_Dino;
    Camera* mainCamera = nullptr;
    Camera* uiCamera = nullptr;
    Node* m_Terrain = nullptr;
    Plane m_Plane;
    AudioSource* m_ClipSource = nullptr;
    AudioSource* m_BgmSource = nullptr;
    Node* panel_Loading = nullptr;
    Node* panel_Menu = nullptr;
    Node* panel_Play = nullptr;
    Node* obj_Circle = nullptr;
    std::vector<Node*> list_MenuDino;
    Node* tr_LookAt = nullptr;
    RectTransform* rect_ImgGlow = nullptr;
    Image* img_Fade = nullptr;
    Image* img_LoadingBar = nullptr;
    std::array<RectTransform*, 6> rect_Entries{};
    Vec3 m_vDinoPosition{0, 0, 0};
    Vec3 m_vOffset{0, 0, 0};
    Vec2 m_vHeadingTo{0, 0};
    float m_fTimeAction = 0;
    float m_fZCoord = 0;
    int32_t m_iTouched = 0;
    int32_t m_iSelected = 0;
    int32_t m_Language = 0;
    bool isTouched = false;
    bool isFading = false;
    bool isLifted = false;
    std::string tagDino = "Opponent";
    std::string isNewDino = "isNewDino";
};

}  // namespace fp
