#pragma once
// A chain of cubic Bezier segments with an arc-length table, answering the
// queries a runner needs: the closest point to a world point, the distance
// along the path there, and the point / rotation at a distance.
//
// `controlPoints` are in the object's local space: anchor, handle, handle,
// anchor, ... An open path has 3n + 1 points; a closed path has 3n and its
// last segment runs back to point 0. Queries answer in world space and follow
// the object's transform.
//
// Closest point: a coarse pass over the table's chords finds the nearest
// chord, then Newton steps on the curve parameter refine it locally.
#include <vector>

#include "engine/math/Matrix4x4.hpp"
#include "engine/math/Quaternion.hpp"
#include "engine/math/Vector.hpp"
#include "engine/scene/Behaviour.hpp"

namespace SorvelLibrary::Tools::Paths {

enum class EndOfPathInstruction { Loop = 0, Reverse = 1, Stop = 2 };

class BezierPath : public eng::Behaviour {
  CG_OBJECT(BezierPath)
 public:
  std::vector<eng::Vector3> controlPoints;
  bool isClosed = false;
  // Table rows per segment; more rows make the coarse pass finer and slower.
  int samplesPerSegment = 32;

  // The most table rows of one path (16 MB of table). A long path gets fewer
  // rows per segment (a warning says so); one of more than kMaxSamples / 2
  // segments, or with a point that is not finite in world space, is refused
  // with an error.
  static constexpr long long kMaxSamples = 1 << 20;

  int segmentCount() const;
  // False (and an error logged once per change) when the points do not form a path.
  bool valid() const;
  float length() const;

  eng::Vector3 GetClosestPointOnPath(eng::Vector3 worldPoint) const;
  float GetClosestDistanceAlongPath(eng::Vector3 worldPoint) const;
  eng::Vector3 GetPointAtDistance(float d, EndOfPathInstruction end = EndOfPathInstruction::Loop) const;
  // Forward along the path's tangent, up as near the world up as the tangent allows.
  eng::Quaternion GetRotationAtDistance(float d, EndOfPathInstruction end = EndOfPathInstruction::Loop) const;
  eng::Vector3 GetDirectionAtDistance(float d, EndOfPathInstruction end = EndOfPathInstruction::Loop) const;

  // Local-space evaluation by global parameter u in [0, segmentCount()].
  eng::Vector3 LocalPoint(float u) const;
  eng::Vector3 LocalDerivative(float u) const;

 private:
  struct Closest {
    float u = 0;
    eng::Vector3 point;
  };
  void Refresh() const;
  Closest ClosestWorld(eng::Vector3 p) const;
  float DistanceAtU(float u) const;
  float UAtDistance(float d, EndOfPathInstruction end) const;
  eng::Vector3 WorldPoint(float u) const;
  eng::Vector3 WorldDerivative(float u) const;
  eng::Vector3 WorldSecond(float u) const;

  // The table is kept in world space and rebuilt when the points, the
  // closed flag, the row count or the transform change (checked per query).
  mutable bool built_ = false;
  mutable bool valid_ = false;
  mutable std::vector<eng::Vector3> builtFrom_;
  mutable bool builtClosed_ = false;
  mutable int builtRows_ = 0;
  mutable eng::Matrix4x4 builtMatrix_;
  mutable int rows_ = 0;                       // rows per segment in use
  mutable std::vector<eng::Vector3> world_;    // world controls, point 0 repeated when closed
  mutable std::vector<eng::Vector3> samples_;  // world, rows_ * n + 1
  mutable std::vector<float> cum_;             // arc length at each sample
};

}  // namespace SorvelLibrary::Tools::Paths
