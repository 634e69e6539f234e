#include "anim/Animator.h"

namespace pelo {

Animator::~Animator() = default;

} // namespace pelo
