#include "mascot/ZozevPose.h"

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <utility>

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

bool ZozevPose::near(const ZozevPose &other, double unit) const
{
    // How far, in drawing units, a change of one moves the part each field moves, at most.
    constexpr double degree = std::numbers::pi / 180;
    const std::pair<double ZozevPose::*, double> moves[] = {
        {&ZozevPose::headY, 1},
        {&ZozevPose::headTurn, 110 * degree}, // the head's corners, from its pivot
        {&ZozevPose::eyesX, 0.35},
        {&ZozevPose::eyesOpen, 20}, // the eyes' outer cells, from their middle
        {&ZozevPose::faceX, 1},
        {&ZozevPose::faceY, 1},
        {&ZozevPose::legLY, 1},
        {&ZozevPose::legRY, 1},
        {&ZozevPose::legRTurn, 60 * degree}, // the foot's far end, from its pivot
        {&ZozevPose::handLY, 1},
        {&ZozevPose::handRX, 1},
        {&ZozevPose::handRY, 1},
        {&ZozevPose::handRTurn, 45 * degree}, // the hand's far end, from its pivot
        {&ZozevPose::bodyY, 1},
        {&ZozevPose::stretchX, 230}, // the figure's top and sides, from its feet
        {&ZozevPose::stretchY, 230},
    };
    for (const auto &[field, reach] : moves)
        if (std::abs(this->*field - other.*field) * reach >= unit)
            return false;
    constexpr double level = 1.0 / 64;
    for (double ZozevPose::*field : {&ZozevPose::gold, &ZozevPose::happy, &ZozevPose::asleep})
        if (std::abs(this->*field - other.*field) >= level)
            return false;
    for (const auto &[here, there] : {std::pair{z1, other.z1}, std::pair{z2, other.z2}})
        if (std::abs(here.y - there.y) >= unit || std::abs(here.opacity - there.opacity) >= level)
            return false;
    return true;
}

} // namespace corvane
