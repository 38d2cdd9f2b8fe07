// A message pump that plays a script of window events and commands.
#include "support/scripted_pump.h"

#include "editor/tools/pointing.h"

#include <cstdio>
#include <cstdlib>

namespace sonvela {

namespace {
// A loop that catches EScriptExhausted and waits again would otherwise spin forever.
constexpr std::size_t MaxDryCalls = 1000;
} // namespace

EScriptExhausted::EScriptExhausted()
  : std::logic_error("The script ran out of steps while a loop was still waiting for input")
{
}

TScriptedPump& TScriptedPump::Add(std::function<void()> Step)
{
  FSteps.push_back(std::move(Step));
  return *this;
}

TScriptedPump& TScriptedPump::MoveTo(TPoint P)
{
  return Add([P] { deliverPointMove(P); });
}

TScriptedPump& TScriptedPump::Click()
{
  return Add([] { deliverEvent(TCNTXEvent::Click); });
}

TScriptedPump& TScriptedPump::ClickAt(TPoint P)
{
  return MoveTo(P).Click();
}

TScriptedPump& TScriptedPump::Drag(TPoint From, TPoint To)
{
  return MoveTo(From).MoveTo(To).Add([From] {
    struct TReset {
      ~TReset() { EventPressPoint.reset(); }
    } reset;
    EventPressPoint = From;
    deliverEvent(TCNTXEvent::Click);
  });
}

TScriptedPump& TScriptedPump::RightRelease()
{
  return Add([] { deliverEvent(TCNTXEvent::Finish); });
}

TScriptedPump& TScriptedPump::DblClick()
{
  return Add([] { deliverEvent(TCNTXEvent::DblClick); });
}

TScriptedPump& TScriptedPump::Paint()
{
  return Add([] { deliverEvent(TCNTXEvent::Paint); });
}

TScriptedPump& TScriptedPump::Key(std::uint16_t Key, TShiftState Shift, std::string Text)
{
  return Add([Key, Shift, Text] { deliverKeyPress(Key, Shift, Text); });
}

TScriptedPump& TScriptedPump::KeyDown(std::uint16_t Key, TShiftState Shift, std::string Text)
{
  return Add([Key, Shift, Text] { deliverKeyDown(Key, Shift, Text); });
}

TScriptedPump& TScriptedPump::Type(const std::string& Text, bool Enter)
{
  for (char c : Text) {
    // The codes the window gives: digits and letters their own, the punctuation of a point,
    // comma, semicolon, minus and plus theirs, other characters none; the text tells all.
    std::uint16_t code = 0;
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) code = static_cast<std::uint16_t>(c);
    else if (c >= 'a' && c <= 'z') code = static_cast<std::uint16_t>(c - 'a' + 'A');
    else if (c == '.') code = 0xBE;
    else if (c == ',') code = 0xBC;
    else if (c == ';') code = 0xBA;
    else if (c == '-') code = 0xBD;
    else if (c == '+') code = 0xBB;
    KeyDown(code, 0, std::string(1, c));
  }
  if (Enter) KeyDown(KeyEnter, 0, "\r");
  return *this;
}

TScriptedPump& TScriptedPump::Command(std::function<void()> Command)
{
  return Add([Command = std::move(Command)] { runGuarded(Command); });
}

void TScriptedPump::ProcessOneMessage()
{
  if (FSteps.empty()) {
    if (++FDryCalls > MaxDryCalls) {
      std::fputs("TScriptedPump: a loop keeps waiting after the script ran out\n", stderr);
      std::abort();
    }
    throw EScriptExhausted();
  }
  const std::function<void()> Step = std::move(FSteps.front());
  FSteps.pop_front();
  ++FPlayed;
  Step();
}

} // namespace sonvela
