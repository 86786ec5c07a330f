// The obstacle node's move animation and the one-shot and endless starts.

#include "Trovalinth/Classes/SKSpriteNode2dBase.h"

namespace trovalinth {

void SKSpriteNode2dBase::animateOnce() {}

void SKSpriteNode2dBase::animateForever() {}

std::shared_ptr<platform::SKAction> SKSpriteNode2dBase::animateMove() {
    return nullptr;
}

void SKSpriteNode2dBase::executeCycleEnd() {}

void SKSpriteNode2dBase::resetAnimationOnce() {}

void SKSpriteNode2dBase::removeAnimation() {
    removeAllActions();
}

std::shared_ptr<platform::SKAction> SKSpriteNode2dBase::animateSelf() {
    return nullptr;
}

} // namespace trovalinth
