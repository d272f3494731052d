#pragma once
// The park's dinosaur: walks to where it is sent, turning towards its heading, and switches
// the "isWalk" and "isBite" parameters of the animator on its first child. The menu models
// carry one too, for their m_Index.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace fp {

class Animator;
class Node;

class DinoCtrl : public ComponentOf<DinoCtrl> {
public:
    enum class Anim_Idx { Walk = 0, Bite = 1 };

    float m_fSpeed = 1;   // units per second; never more than one unit in a frame
    int32_t m_Index = 0;  // dinosaur index

    void awake() override;
    void update() override;

    void Set_Animation(Anim_Idx animIdx, bool _on);
    void Set_Attack(bool isAttack);
    void Set_Move(Vec3 headingTo);
    void Set_Rotate(float angleTo);
    void Do_Rotate();

    bool IsWalking() const { return isWalk; }
    float AngleTo() const { return m_fAngleTo; }
    const Vec3& Destination() const { return m_vDestination; }

private:
    void walk();

    Animator* m_Animator = nullptr;
    Node* m_Transform = nullptr;
    Vec3 m_vHeadingTo{0, 0, 0};
    Vec3 m_vDestination{0, 0, 0};
    float m_fDistance = 0;
    float m_fAngleTo = 0;
    bool isWalk = false;
};

}  // namespace fp
