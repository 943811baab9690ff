#pragma once
// Engine <-> Bullet value conversions (both single precision, same quaternion
// convention, so components copy straight across).
#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include "engine/math/Quaternion.hpp"
#include "engine/math/Vector.hpp"

namespace eng::bt {

inline btVector3 V(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 V(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion Q(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion Q(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform T(Vector3 p, Quaternion q) { return btTransform(Q(q), V(p)); }

}  // namespace eng::bt
