#pragma once

namespace corvane {

// One frame of a mascot: offsets, angles and levels in the drawing space
// (300 × 280 units, y down; angles in degrees, clockwise). A pose never refers
// to time, so a still mascot and an animated one share one drawing.
struct ZozevPose {
    // Opacity and height of a floating Z.
    struct Z {
        double opacity = 0;
        double y = 0;
        bool operator==(const Z &) const = default;
    };

    double headY = 0;
    double headTurn = 0;
    double eyesX = 0; // sideways glance, before the LEDs' 0.35 factor
    double eyesOpen = 1; // 1 open, towards 0 closed
    double faceX = 0; // gaze towards the pointer
    double faceY = 0;
    double legLY = 0;
    double legRY = 0;
    double legRTurn = 0; // about the bottom centre of the right foot
    double handLY = 0;
    double handRX = 0;
    double handRY = 0;
    double handRTurn = 0; // about the bottom centre of the right hand
    double lit = 0; // follows `gold`; carried and blended, never drawn
    double gold = 0; // the face that asks for the user
    double happy = 0;
    double asleep = 0;
    double bodyY = 0; // hop height (negative is up)
    double stretchX = 1; // squash and stretch about the feet
    double stretchY = 1;
    Z z1; // the large Z
    Z z2; // the small Z

    // The offsets, angles and levels moved `fraction` of the way to `to`; the
    // eyes' opening, the gaze, the hop, the stretch and the Z's are `to`'s.
    ZozevPose blended(const ZozevPose &to, double fraction) const;
    // Whether no part of `other` lies `unit` (> 0) drawing units or more from where it lies
    // here: a turn counts by how far it carries the turned part's far end, a stretch by the
    // figure's top, a level by a sixty-fourth. `lit` is never drawn.
    bool near(const ZozevPose &other, double unit) const;

    bool operator==(const ZozevPose &) const = default;
};

} // namespace corvane
