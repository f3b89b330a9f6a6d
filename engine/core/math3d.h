// The small vector and quaternion math of the positional sound model, also
// used by the game for the player.
#pragma once

namespace velkor {

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

// (w, x, y, z), w the scalar part. A yaw of t is (cos t/2, 0, sin t/2, 0).
struct Quat {
  float w = 1, x = 0, y = 0, z = 0;
};

struct Transform {
  Vec3 position;
  Quat orientation{0, 0, 0, 0};
  float last = 1.0f;  // carried along, not read by the sound system
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The vector turned by the rotation matrix of q (q is not normalised).
inline Vec3 Rotate(Quat q, Vec3 v) {
  const float w = q.w, x = q.x, y = q.y, z = q.z;
  return {
      (w * w + x * x - y * y - z * z) * v.x + 2 * (x * y - w * z) * v.y + 2 * (x * z + w * y) * v.z,
      2 * (x * y + w * z) * v.x + (w * w - x * x + y * y - z * z) * v.y + 2 * (y * z - w * x) * v.z,
      2 * (x * z - w * y) * v.x + 2 * (y * z + w * x) * v.y + (w * w - x * x - y * y + z * z) * v.z,
  };
}

}  // namespace velkor
