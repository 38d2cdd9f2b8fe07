// The reflector tilt finder: a wall element turned about a pivot through a range of angles,
// the seat points of every class counted at each angle, and the best usable angle.
#pragma once
#include "graphic/types.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sonvela {

class TConstruction;
class TWallPolyLine;

// Bounds of a sweep: angles in degrees, counter-clockwise positive with Y up.
constexpr double TiltAngleLimit = 180.0;
constexpr int TiltMaxAngles = 1000;
constexpr double TiltDefaultFrom = -30.0;
constexpr double TiltDefaultTo = 30.0;
constexpr double TiltDefaultStep = 0.5;

// A point of the section in model units, not rounded.
struct TTiltPoint {
  double X = 0;
  double Y = 0;
  friend bool operator==(const TTiltPoint&, const TTiltPoint&) = default;
};

// The point the element turns about: a point given in model units (At), else the middle of
// the element's chord from its first to its last node (Middle; a closed outline, whose last
// node lies on its first, turns about the centroid of its area), else its node Node.
struct TTiltPivot {
  bool Middle = false;
  std::int32_t Node = 0;
  std::optional<TTiltPoint> At = std::nullopt;
};

// Seat points of one angle by the colour rule: Green "<25", Yellow "25-35", Red ">35" and
// "НО", Direct "ЗПЗ", Blocked "ОПЗ".
struct TTiltCounts {
  int Green = 0;
  int Yellow = 0;
  int Red = 0;
  int Direct = 0;
  int Blocked = 0;
  friend bool operator==(const TTiltCounts&, const TTiltCounts&) = default;
};

struct TTiltAngle {
  double Angle = 0;
  TTiltCounts Counts;
  // The element stays inside the drawing region and crosses no other wall there. The
  // drawing as it stands (angle 0) is always usable.
  bool Usable = false;
};

struct TTiltSweep {
  std::vector<TTiltAngle> Angles;
  // Position of the best angle in Angles; none when no angle is usable.
  std::optional<std::size_t> Best;
  bool Cancelled = false;
};

// The angles from..to by step (to included when the steps reach it within a rounding), or
// the refusal as a Russian message (from > to, an angle beyond +-180, a step not above
// zero, more than 1000 angles).
std::vector<double> tiltAngles(double from, double to, double step, std::string& refusal);

// What stops a sweep before it starts: the element index names no element, the element is
// not a reflecting wall with two nodes at least, the pivot names no node of it, a given pivot
// point is no finite point within 32 bits. Empty when the sweep can run.
std::string tiltRefusal(const TConstruction& section, int element, TTiltPivot pivot);

// The element's last node lies where its first does (three nodes at least).
bool tiltClosedOutline(const TWallPolyLine& wall);

// The pivot as a point of the section; the element must pass tiltRefusal.
TTiltPoint tiltPivotPoint(const TWallPolyLine& wall, TTiltPivot pivot);

// p turned about pivot by angle degrees and rounded to the nearest integer point, halves to
// even (ERangeError when it leaves 32 bits). An angle of 0 gives p itself.
TPoint rotateAbout(TPoint p, TTiltPoint pivot, double angle);

// The counts of a calculated section (points 0..199 of every calculated spectator line).
TTiltCounts countFieldClasses(const TConstruction& section);

// Most green points; on a tie fewest red; then the smallest |angle|; then the negative one.
// Only usable angles count.
std::optional<std::size_t> bestTiltAngle(const std::vector<TTiltAngle>& angles);

// Turns element `element` of the section about the pivot through every angle and counts the
// classes of the seat points at each. Works on a copy: the section, its results and its
// modification marks are left as they were. progress(done, total) is asked after each angle;
// false cancels the sweep (Cancelled, the angles done so far kept, no best).
TTiltSweep sweepTilt(const TConstruction& section, int element, TTiltPivot pivot, const std::vector<double>& angles,
                     const std::function<bool(int, int)>& progress = {});

// Turns the element's nodes in place (the dialog's "Применить", inside an editing step).
void applyTilt(TConstruction& section, int element, TTiltPivot pivot, double angle);

} // namespace sonvela
