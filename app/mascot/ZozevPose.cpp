#include "mascot/ZozevPose.h"

#include <initializer_list>

namespace corvane {

ZozevPose ZozevPose::blended(const ZozevPose &to, double fraction) const
{
    ZozevPose pose = to;
    for (double ZozevPose::*field :
         {&ZozevPose::headY, &ZozevPose::headTurn, &ZozevPose::eyesX, &ZozevPose::legLY, &ZozevPose::legRY,
          &ZozevPose::legRTurn, &ZozevPose::handLY, &ZozevPose::handRX, &ZozevPose::handRY, &ZozevPose::handRTurn,
          &ZozevPose::lit, &ZozevPose::gold, &ZozevPose::happy, &ZozevPose::asleep})
        pose.*field = this->*field + (to.*field - this->*field) * fraction;
    return pose;
}

} // namespace corvane
