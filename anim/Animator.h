#pragma once
// Base of every animator: one stored entry (property or baked record) evaluated at a frame onto
// the engine object it drives. Animators keep their entry and their node or camera; they own
// neither.
namespace pelo {

class Animator
{
public:
    Animator() = default;
    Animator(const Animator&) = delete;
    Animator& operator=(const Animator&) = delete;
    virtual ~Animator();

    virtual void update(float frame) = 0;
    // True when the entry behind the animator has animation curves.
    virtual bool hasAnim() const = 0;
};

} // namespace pelo
