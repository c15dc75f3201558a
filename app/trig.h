// Sine and cosine for every angle the game turns: the same doubles on every kit and compiler,
// taken from a table of what the desktop's C library gives (app/trigTable.cpp, made by
// tools/trig-table.cpp and held to the C library by a test). The angles are whole degrees (or a
// crowd figure's hop frame) turned into radians each in its own way, and the last bit of that
// turn decides some truncated velocities and vertices: each way has its own table.
#pragma once

namespace trig {

constexpr double pi = 3.141592653589793;
// The spread shot's own constant: it differs from pi / 180 in the last bit.
constexpr double radiansPerDegree = 0.017453292519943295;
// Six times pi: frame k of a hop is k * this / 180 radians.
constexpr double hopAngleFactor = 18.84955592153876;

// The tables cover these: a flyer's direction plus a triangle's 0, 120 or 240 degrees; the
// spread shot's 0 to 359; a hop's frames 0 to 30.
constexpr int flightDegrees = 720;
constexpr int spreadDegrees = 360;
constexpr int hopFrames = 31;

// The radians of each way; the product is formed first and then divided.
constexpr double flightRadians(int degrees) {
    return degrees * pi / 180;
}
constexpr double spreadRadians(int degrees) {
    return degrees * radiansPerDegree;
}
constexpr double hopRadians(int frame) {
    return frame * hopAngleFactor / 180;
}

// sin and cos of flightRadians(degrees), of spreadRadians(degrees), sin of hopRadians(frame). An
// angle outside its table (never in the game) falls back on the C library.
double flightSin(int degrees);
double flightCos(int degrees);
double spreadSin(int degrees);
double spreadCos(int degrees);
double hopSin(int frame);

}  // namespace trig
