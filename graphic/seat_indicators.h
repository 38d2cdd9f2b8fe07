// What every seat hears: strength, clarity, definition and speech transmission of a seat
// point by the revised theory of the sound field of a hall, and the late reflections that
// may be heard as an echo. Pure functions of the direct distance, the hall's volume and the
// check's reverberation times; the search of the reflections is the calculation's own.
#pragma once
#include "core/room.h"
#include "graphic/elements.h"
#include "graphic/types.h"
#include "graphic/units.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sonvela {

class TConstruction;
class TReflectionSearch;

// Metres of one model unit of the section: a model unit is a thousandth of the section's
// length unit.
double metresPerModelUnit(const TConstruction& section);

// What the indicators need of the hall: its volume (m³), the reverberation time of every band
// (s, as the check computes it) and its type (which decides the echo limit and the legends).
struct THallAcoustics {
  double Volume = 0;
  std::array<double, BandCount> ReverbTime{};
  std::uint8_t HallType = 0;
};

// Runs the project's check and takes its volume and reverberation times. When the check
// cannot give them (no volume, no enclosing area, no averages in some band) the result is
// empty and `refusal` holds one message naming what is missing.
std::optional<THallAcoustics> hallAcoustics(TRoom& room, std::string& refusal);

// Constants of the indicators.
namespace seat {
// Direct sound 100 / r² and the reflected energy (31200 T / V) of the revised theory.
constexpr double DirectEnergy = 100;
constexpr double ReflectedEnergy = 31200;
// The decay of the reflected sound with the direct distance, e^(-0.04 r / T).
constexpr double DistanceDecay = 0.04;
// 13.82 = 6 ln 10: a decay of 60 dB in T.
constexpr double DecayRate = 13.82;
constexpr double EarlyLimit80 = 0.08;
constexpr double EarlyLimit50 = 0.05;
// Articulation loss of consonants: source directivity, the band of T, the critical distance.
constexpr double Directivity = 2;
constexpr int SpeechBand = 4;        // 2000 Hz
constexpr int EchoBand = 3;          // 1000 Hz
constexpr double CriticalFactor = 0.057;
constexpr double CriticalReach = 3.16;
constexpr double NearLoss = 200;
constexpr double FarLoss = 9;
constexpr double StiSlope = -0.1845;
constexpr double StiIntercept = 0.9482;
// Late reflections: arriving later than this after the direct sound (s), and the window of
// the reverberation they are compared with.
constexpr double SpeechEchoLimit = 0.05;
constexpr double MusicEchoLimit = 0.08;
constexpr double ReverberationWindow = 0.05;
// Speed of sound, m/s.
constexpr double SoundSpeed = 340;
// The distance the source's own point is taken at, m.
constexpr double StageDistance = 1;
// Colour limits of a late reflection against the reverberation, dB.
constexpr double EchoRedLevel = 0;
constexpr double EchoYellowLevel = -5;
} // namespace seat

// The indicators of one seat point at direct distance r (m) from the source.
struct TSeatIndicators {
  // False at the source itself (r = 0), where the direct sound has no finite level.
  bool Defined = false;
  double R = 0;
  std::array<double, BandCount> G{}, C80{}, C50{}, D50{};
  double ALcons = 0;  // %
  double STI = 0;
};

TSeatIndicators seatIndicators(double r, const THallAcoustics& hall);

// Speech halls (types 0, 6 and 7) hear an echo from 50 ms on, music halls from 80 ms.
bool speechHall(std::uint8_t hallType);
double echoLimit(std::uint8_t hallType);

// The strongest single reflection that arrives after the echo limit.
struct TLateReflection {
  double Delay = 0;            // after the direct sound, ms
  std::int32_t Element = -1;   // the reflecting wall's position in the element list
  std::int32_t Segment = -1;   // and its segment
  TPoint Reflection;           // the point of the wall it comes from
  double ToDirect = 0;         // its level against the direct sound, dB
  double ToReverberation = 0;  // against the reverberation arriving in the same 50 ms, dB
};

// The two levels of a reflection of path rReflected (m) and delay t (s) at direct distance r.
double lateToDirect(double r, double rReflected);
double lateToReverberation(double r, double rReflected, double t, const THallAcoustics& hall);

enum class TEchoClass { None, Low, Risk, High };  // none, green, yellow, red
TEchoClass classifyEcho(const std::optional<TLateReflection>& late);

// The late reflections of a section's seat lines and of the source's own point (what the
// performers hear). Built on a section that can be calculated; the points are those of the
// lines' last calculation.
class TLateReflectionFinder {
public:
  TLateReflectionFinder(const TConstruction& section, const THallAcoustics& hall);
  ~TLateReflectionFinder();
  TLateReflectionFinder(const TLateReflectionFinder&) = delete;
  TLateReflectionFinder& operator=(const TLateReflectionFinder&) = delete;

  // Points 0..199 of a calculated line.
  std::vector<std::optional<TLateReflection>> Line(const TSpectatorLine& line);
  std::optional<TLateReflection> Stage();

private:
  std::optional<TLateReflection> At(TPoint p, bool stage);

  THallAcoustics FHall;
  double FMetres;
  std::unique_ptr<TReflectionSearch> FSearch;
};

// Everything the seat lines of a section show beyond the first reflection: kept by whoever
// shows it (the editor, the sheet), filled from the section's last calculation.
struct TSeatResults {
  struct TLine {
    std::int32_t Element = -1;
    std::vector<std::optional<TLateReflection>> Late;  // 200 points
  };
  THallAcoustics Hall;
  std::vector<TLine> Lines;
  std::optional<TLateReflection> Stage;

  const std::optional<TLateReflection>* LateAt(std::int32_t element, int index) const;
};

// The late reflections of every calculated line of the section.
TSeatResults seatResults(const TConstruction& section, const THallAcoustics& hall);

// The direct distance of a computed point from the section's source, in metres.
double seatDistance(const TConstruction& section, const TSpectatorPoint& point);

} // namespace sonvela
