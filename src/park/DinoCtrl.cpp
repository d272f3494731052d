/*
 * Walks a dinosaur in a straight line to a destination and keeps its animator's parameters in
 * step. Set_Move stores the destination and the angle towards it, and update then repeats walk
 * until what is left is short enough. Turning is separate: Do_Rotate eases towards m_fAngleTo,
 * whichever call set it last. Set_Move and Do_Rotate use m_Transform, so awake has to run before
 * them.
 */
#include "park/DinoCtrl.h"

#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"

namespace fp {

namespace {
constexpr float kRadToDegree = 57.29578f;
constexpr float kArrivedSquaredDistance = 0.04f;  // within 0.2 units
constexpr float kTurnRate = 2.0f;                 // fraction of the remaining turn per second

// From `from` towards `to`; none when the two coincide (a heading of zero length stays zero
// instead of turning into NaN).
Vec3 unitTowards(const Vec3& from, const Vec3& to) {
    const Vec3 d = to - from;
    const float length = glm::length(d);
    return length > 1e-6f ? d / length : Vec3(0);
}
}  // namespace

void DinoCtrl::awake() {
    m_Transform = node();
    Node* first = node()->childCount() > 0 ? node()->child(0) : nullptr;
    m_Animator = first ? first->getComponent<Animator>() : nullptr;
    isWalk = false;
}

void DinoCtrl::update() {
    if (isWalk) walk();
}

void DinoCtrl::walk() {
    const float dt = engine().time().deltaTime();
    const Vec3 p = m_Transform->localPosition();
    m_vHeadingTo = unitTowards(p, m_vDestination);
    Do_Rotate();
    const float t = clamp01(m_fSpeed * dt);
    const Vec3 next = p + m_vHeadingTo * t;
    m_Transform->setLocalPosition(next);
    const Vec3 left = m_vDestination - next;
    m_fDistance = glm::dot(left, left);
    if (m_fDistance < kArrivedSquaredDistance) {
        isWalk = false;
        Set_Animation(Anim_Idx::Walk, false);
    }
}

void DinoCtrl::Set_Animation(Anim_Idx animIdx, bool _on) {
    if (!m_Animator) return;
    switch (animIdx) {
        case Anim_Idx::Walk: m_Animator->setBool("isWalk", _on); break;
        case Anim_Idx::Bite: m_Animator->setBool("isBite", _on); break;
    }
}

// Ends a walk first, whether the bite is switched on or off, so the next update no longer moves
// the dinosaur.
void DinoCtrl::Set_Attack(bool isAttack) {
    if (isWalk) {
        Set_Animation(Anim_Idx::Walk, false);
        isWalk = false;
    }
    Set_Animation(Anim_Idx::Bite, isAttack);
}

void DinoCtrl::Set_Move(Vec3 headingTo) {
    isWalk = true;
    Set_Animation(Anim_Idx::Walk, true);
    m_vDestination = headingTo;
    m_vHeadingTo = unitTowards(m_Transform->localPosition(), headingTo);
    // The angle is measured from +z towards +x: a heading of (0, 0, 1) gives 0 degrees and (1, 0,
    // 0) gives 90.
    m_fAngleTo = std::atan2(m_vHeadingTo.x, m_vHeadingTo.z) * kRadToDegree;
}

// Stores the angle only; a dinosaur that is not walking turns when its caller keeps calling
// Do_Rotate.
void DinoCtrl::Set_Rotate(float angleTo) { m_fAngleTo = angleTo; }

void DinoCtrl::Do_Rotate() {
    // A frame of 0.1 s covers 0.2 of the remaining turn, so the turn slows down as it nears its
    // end.
    const float t = clamp01(kTurnRate * engine().time().deltaTime());
    const Quat target = quatFromEuler({0, m_fAngleTo, 0});
    m_Transform->setLocalRotation(glm::slerp(m_Transform->localRotation(), target, t));
}

}  // namespace fp
