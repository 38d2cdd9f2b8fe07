// Seat indicators of a point and late reflections of a section.
#include "graphic/seat_indicators.h"

#include "graphic/construction.h"
#include "graphic/geometry.h"
#include "graphic/reflections.h"
#include "graphic/strings.h"
#include "graphic/units.h"

#include <algorithm>
#include <cmath>

namespace sonvela {

double metresPerModelUnit(const TConstruction& section) { return metresPerModelUnit(section.FParametrs.FUnit); }

std::optional<THallAcoustics> hallAcoustics(TRoom& room, std::string& refusal)
{
  room.Calculate();
  std::vector<std::string> missing;
  // The check window accepts volumes and areas from 1 m³ and 1 m² on; a record read from a
  // file may hold anything.
  const bool volume = std::isfinite(room.FVolume) && room.FVolume >= 1;
  if (!volume) missing.push_back(strings::SeatNoVolume);
  if (!(std::isfinite(room.FEnclosingArea) && room.FEnclosingArea >= 1))
    missing.push_back(strings::SeatNoEnclosingArea);
  std::string bands;
  for (int i = 0; i < BandCount; ++i)
    if (!room.FReverbTime[std::size_t(i)]) bands += (bands.empty() ? "" : ", ") + std::string(strings::SeatBands[i]);
  // Without a volume or an area no band has a time: the averages are not to blame.
  if (!bands.empty() && missing.empty()) missing.push_back(strings::SeatNoAverages + bands + strings::SeatHz);
  if (!missing.empty()) {
    refusal = strings::SeatNoIndicators;
    for (std::size_t k = 0; k < missing.size(); ++k) refusal += (k ? ", " : "") + missing[k];
    return std::nullopt;
  }
  THallAcoustics hall;
  hall.Volume = room.FVolume;
  for (int i = 0; i < BandCount; ++i) hall.ReverbTime[std::size_t(i)] = *room.FReverbTime[std::size_t(i)];
  hall.HallType = room.FHallType;
  return hall;
}

namespace {

// The reflected energy of the revised theory at distance r, before its time split.
double reflectedEnergy(double r, double t60, double volume)
{
  return seat::ReflectedEnergy * t60 / volume * std::exp(-seat::DistanceDecay * r / t60);
}

double decayTo(double t, double t60) { return std::exp(-seat::DecayRate * t / t60); }

} // namespace

TSeatIndicators seatIndicators(double r, const THallAcoustics& hall)
{
  TSeatIndicators out;
  out.R = r;
  if (!(r > 0)) return out;
  out.Defined = true;
  const double d = seat::DirectEnergy / (r * r);
  for (std::size_t i = 0; i < std::size_t(BandCount); ++i) {
    const double t60 = hall.ReverbTime[i];
    const double reflected = reflectedEnergy(r, t60, hall.Volume);
    const double l80 = reflected * decayTo(seat::EarlyLimit80, t60);
    const double e80 = reflected - l80;
    const double l50 = reflected * decayTo(seat::EarlyLimit50, t60);
    const double e50 = reflected - l50;
    // d + e + l is the same for either limit.
    out.G[i] = 10 * std::log10(d + reflected);
    out.C80[i] = 10 * std::log10((d + e80) / l80);
    out.C50[i] = 10 * std::log10((d + e50) / l50);
    out.D50[i] = (d + e50) / (d + reflected);
  }
  const double t60 = hall.ReverbTime[std::size_t(seat::SpeechBand)];
  const double critical = seat::CriticalFactor * std::sqrt(seat::Directivity * hall.Volume / t60);
  out.ALcons = r <= seat::CriticalReach * critical
                   ? seat::NearLoss * r * r * t60 * t60 / (hall.Volume * seat::Directivity)
                   : seat::FarLoss * t60;
  out.STI = std::clamp(seat::StiSlope * std::log(out.ALcons) + seat::StiIntercept, 0.0, 1.0);
  return out;
}

bool speechHall(std::uint8_t hallType) { return hallType == 0 || hallType == 6 || hallType == 7; }

double echoLimit(std::uint8_t hallType) { return speechHall(hallType) ? seat::SpeechEchoLimit : seat::MusicEchoLimit; }

double lateToDirect(double r, double rReflected) { return 20 * std::log10(r / rReflected); }

double lateToReverberation(double r, double rReflected, double t, const THallAcoustics& hall)
{
  const double t60 = hall.ReverbTime[std::size_t(seat::EchoBand)];
  const double window =
      reflectedEnergy(r, t60, hall.Volume) * (decayTo(t, t60) - decayTo(t + seat::ReverberationWindow, t60));
  return 10 * std::log10(seat::DirectEnergy / (rReflected * rReflected) / window);
}

TEchoClass classifyEcho(const std::optional<TLateReflection>& late)
{
  if (!late) return TEchoClass::None;
  if (late->ToReverberation >= seat::EchoRedLevel) return TEchoClass::High;
  if (late->ToReverberation >= seat::EchoYellowLevel) return TEchoClass::Risk;
  return TEchoClass::Low;
}

// ---- the finder ----

TLateReflectionFinder::TLateReflectionFinder(const TConstruction& section, const THallAcoustics& hall)
    : FHall(hall), FMetres(metresPerModelUnit(section)), FSearch(std::make_unique<TReflectionSearch>(section))
{
}

TLateReflectionFinder::~TLateReflectionFinder() = default;

std::optional<TLateReflection> TLateReflectionFinder::At(TPoint p, bool stage)
{
  const TPoint s = FSearch->Source();
  const double direct = Distance(p, s);
  // A reflection is late when its path is longer than the direct one by what sound travels
  // in the echo limit.
  const double limit = echoLimit(FHall.HallType);
  const auto hit = FSearch->ShortestLongerThan(p, direct + limit * seat::SoundSpeed / FMetres);
  if (!hit) return std::nullopt;
  TLateReflection late;
  const double seconds = (hit->Length - direct) * FMetres / seat::SoundSpeed;
  late.Delay = seconds * 1000;
  late.Element = hit->Element;
  late.Segment = hit->Segment;
  late.Reflection = hit->R;
  // At the source itself the direct sound is taken at 1 m.
  const double r = stage || direct == 0 ? seat::StageDistance : direct * FMetres;
  const double reflected = hit->Length * FMetres;
  late.ToDirect = lateToDirect(r, reflected);
  late.ToReverberation = lateToReverberation(r, reflected, seconds, FHall);
  return late;
}

std::vector<std::optional<TLateReflection>> TLateReflectionFinder::Line(const TSpectatorLine& line)
{
  std::vector<std::optional<TLateReflection>> out(std::size_t(SpectatorPointCount - 1));
  if (!line.FCalculated) return out;
  FSearch->ForLine(line);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = At(RealToPoint(line.FPoints[i].Pos), false);
  return out;
}

std::optional<TLateReflection> TLateReflectionFinder::Stage()
{
  FSearch->WholeSection();
  return At(FSearch->Source(), true);
}

const std::optional<TLateReflection>* TSeatResults::LateAt(std::int32_t element, int index) const
{
  for (const TLine& line : Lines)
    if (line.Element == element)
      return index >= 0 && std::size_t(index) < line.Late.size() ? &line.Late[std::size_t(index)] : nullptr;
  return nullptr;
}

TSeatResults seatResults(const TConstruction& section, const THallAcoustics& hall)
{
  TSeatResults out;
  out.Hall = hall;
  if (!section.CanCalculate()) return out;
  TLateReflectionFinder finder(section, hall);
  const auto& items = section.FElements.Items();
  for (std::size_t k = 0; k < items.size(); ++k)
    if (auto* line = dynamic_cast<const TSpectatorLine*>(items[k]); line && line->FCalculated)
      out.Lines.push_back({std::int32_t(k), finder.Line(*line)});
  out.Stage = finder.Stage();
  return out;
}

double seatDistance(const TConstruction& section, const TSpectatorPoint& point)
{
  const TSound* source = CalculationSource(section);
  if (!source) return 0;
  return Distance(RealToPoint(point.Pos), source->FNode->FPoint) * metresPerModelUnit(section);
}

} // namespace sonvela
