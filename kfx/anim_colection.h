#pragma once

// The easing curves of the fluent controls' integer animations: each maps a progress P in
// [0, 1] to an eased progress. Intermediates are kept in extended precision and the named
// quantities rounded to single precision, so results match the curves the controls were tuned
// on bit for bit; the ends get no special cases (Expo_In (0) is 2^-10, not 0).
//
// P may pass 1 a little (a run whose step timing rounds up): the square-root curves clamp their
// radicand so no NaN comes out.

namespace kfx {

class TIntAniCollection {
public:
    static float Linear(float P);
    static float Quadratic_In(float P);
    static float Quadratic_Out(float P);
    static float Quadratic_InOut(float P);
    static float Cubic_In(float P);
    static float Cubic_Out(float P);
    static float Cubic_InOut(float P);
    static float Quartic_In(float P);
    static float Quartic_Out(float P);
    static float Quartic_InOut(float P);
    static float Quintic_In(float P);
    static float Quintic_Out(float P);
    static float Quintic_InOut(float P);
    static float Back_In(float P);
    static float Back_Out(float P);
    static float Back_InOut(float P);
    static float Bounce_In(float P);
    static float Bounce_Out(float P);
    static float Bounce_InOut(float P);
    static float Expo_In(float P);
    static float Expo_Out(float P);
    static float Expo_InOut(float P);
    static float Sine_In(float P);
    static float Sine_Out(float P);
    static float Sine_InOut(float P);
    static float Circle_In(float P);
    static float Circle_Out(float P);
    static float Circle_InOut(float P);
};

} // namespace kfx
