#pragma once
// An animation of a widget that is shown or hidden, as Wt's WAnimation: the effect, the
// timing function and the duration in milliseconds.

namespace webui {

enum class AnimationEffect { None, SlideInFromLeft, SlideInFromRight, SlideInFromBottom, SlideInFromTop, Pop, Fade };
enum class TimingFunction { Ease, Linear, EaseIn, EaseOut, EaseInOut };

class WAnimation {
 public:
  WAnimation() = default;
  WAnimation(AnimationEffect effect, TimingFunction timing = TimingFunction::Linear, int duration = 250)
      : effect_(effect), timing_(timing), duration_(duration) {}

  AnimationEffect effect() const { return effect_; }
  TimingFunction timingFunction() const { return timing_; }
  int duration() const { return duration_; }
  bool empty() const { return effect_ == AnimationEffect::None || duration_ <= 0; }

 private:
  AnimationEffect effect_ = AnimationEffect::None;
  TimingFunction timing_ = TimingFunction::Linear;
  int duration_ = 0;
};

}  // namespace webui
