// A child's finger does not hit a place exactly: a piece carried past its place a little to the
// side still snaps in.
#include "PuzzleSceneFixture.h"

namespace fp {
namespace {

class FitByFinger : public PuzzlePlayTest {};

TEST_F(FitByFinger, APieceCarriedAlongALineEightUnitsBesideItsPlaceSnapsIn) {
    startStage(0);
    Node* button = buttons(Left)[0];
    const int p = pieceOf(button);
    pull(button, outwards(button));
    ASSERT_TRUE(loose(p).Obj->activeSelf());
    // Where the finger must be for the held piece to lie on its place (it is held up and to the
    // left of the finger), then a straight sweep 8 units above that, from left to right.
    const float e = Access::depthFactor(loose(p).Tr->localPosition().z);
    const Vec3 onPlace = place(p).Tr->position() - e * Vec3(-25, 25, 0);
    Camera& camera = *Camera::main(h->scene());
    for (float x = -60; x <= 60 && !isFitted(p); x += 4) {
        const Vec3 s = camera.worldToScreenPoint(onPlace + Vec3(x, 8, 0));
        h->moveTo({s.x, s.y});
    }
    EXPECT_TRUE(isFitted(p));
    h->release();
}

}  // namespace
}  // namespace fp
