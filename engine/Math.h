#pragma once

#include <cmath>
#include <cstdint>

namespace engine {

struct Vec2 {
  float x = 0;
  float y = 0;

  friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
  friend Vec2 operator*(float s, Vec2 a) { return {a.x * s, a.y * s}; }
  friend bool operator==(Vec2 a, Vec2 b) = default;
  Vec2& operator+=(Vec2 b) { return *this = *this + b; }
  float length() const { return std::sqrt(x * x + y * y); }
};

// A rotation's cosine and sine, worked out once for an angle in degrees so that objects can
// keep theirs and turn points without calling the trigonometry again.
struct Turn {
  float c = 1;
  float s = 0;
  static Turn of_degrees(float degrees) {
    const float r = degrees * 3.14159265358979f / 180.0f;
    return {std::cos(r), std::sin(r)};
  }
};

// Rotates v by a turn; the very same floats as rotating by its angle.
inline Vec2 rotated(Vec2 v, Turn t) {
  return {v.x * t.c - v.y * t.s, v.x * t.s + v.y * t.c};
}

// Rotates v by `degrees`, positive counter-clockwise as seen on screen (world y points up).
inline Vec2 rotated(Vec2 v, float degrees) {
  return rotated(v, Turn::of_degrees(degrees));
}

// Moves `from` toward `to` by at most `max_step`, never passing `to`.
inline Vec2 move_towards(Vec2 from, Vec2 to, float max_step) {
  const Vec2 d = to - from;
  const float len = d.length();
  if (len <= max_step || len == 0.0f)
    return to;
  return from + d * (max_step / len);
}

struct Color {
  std::uint8_t r = 255;
  std::uint8_t g = 255;
  std::uint8_t b = 255;
  std::uint8_t a = 255;
  friend bool operator==(Color, Color) = default;
};

inline Color lerp(Color a, Color b, float t) {
  auto mix = [t](std::uint8_t x, std::uint8_t y) {
    return static_cast<std::uint8_t>(std::lround(x + (static_cast<float>(y) - x) * t));
  };
  return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
}

}  // namespace engine
