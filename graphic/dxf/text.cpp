// Text layout: TEXT justification and MTEXT markup, wrapping, attachment and columns.
#include "graphic/dxf/text.h"

#include "graphic/dxf.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace sonvela::dxf {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The characters of "\U+XXXX" and "%%" codes at s[i], appended to out; false when there is
// none there. i moves past what was taken.
bool specialCharacter(std::string_view s, std::size_t& i, std::string& out)
{
  const char c = s[i];
  if (c == '\\' && i + 6 < s.size() && (s[i + 1] == 'U' || s[i + 1] == 'u') && s[i + 2] == '+' &&
      isHex(s[i + 3]) && isHex(s[i + 4]) && isHex(s[i + 5]) && isHex(s[i + 6])) {
    appendUtf8(out, static_cast<std::uint32_t>(std::stoul(std::string(s.substr(i + 3, 4)), nullptr, 16)));
    i += 7;
    return true;
  }
  if (c != '%' || i + 2 >= s.size() || s[i + 1] != '%') return false;
  const char k = s[i + 2];
  if (k == 'c' || k == 'C') out += "\xC3\x98";  // Ø
  else if (k == 'd' || k == 'D') out += "\xC2\xB0";  // °
  else if (k == 'p' || k == 'P') out += "\xC2\xB1";  // ±
  else if (k == '%') out += '%';
  else if (isDigit(k)) {
    std::size_t j = i + 2;
    std::uint32_t code = 0;
    while (j < s.size() && j < i + 5 && isDigit(s[j])) code = code * 10 + std::uint32_t(s[j++] - '0');
    appendUtf8(out, code);
    i = j;
    return true;
  }
  // Underline, overline and strike-through switches draw nothing here.
  i += 3;
  return true;
}

// The setting of an MTEXT code up to its ';' (or the end), and i past it.
std::string_view setting(std::string_view s, std::size_t& i)
{
  const std::size_t end = s.find(';', i);
  const std::string_view body = s.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
  i = end == std::string_view::npos ? s.size() : end + 1;
  return body;
}

// A stacked fraction "1^2", "1/2" or "1#2" as it reads: "1/2".
void appendStacked(std::string_view body, std::string& out)
{
  for (char b : body) out += (b == '^' || b == '#') ? '/' : b;
}

// Reads MTEXT markup, telling Sink of every piece of text with the height and width
// factor in force, and of every paragraph and column break.
template <class Sink>
void readMarkup(std::string_view s, double height, Sink& sink)
{
  struct TState {
    double Height, WidthFactor;
  };
  std::vector<TState> saved;
  TState state{height, 1};
  std::string piece;
  const auto flush = [&] {
    if (!piece.empty()) sink.Text(piece, state.Height, state.WidthFactor);
    piece.clear();
  };
  const auto factor = [](std::string_view body, double current) {
    const bool relative = !body.empty() && (body.back() == 'x' || body.back() == 'X');
    if (relative) body.remove_suffix(1);
    const double v = parseReal(body).value_or(0.0);
    if (!(v > 0) || !std::isfinite(v)) return current;
    return relative ? current * v : v;
  };
  for (std::size_t i = 0; i < s.size();) {
    if (specialCharacter(s, i, piece)) continue;
    const char c = s[i];
    if (c == '{' || c == '}') {
      flush();
      if (c == '{' && saved.size() < 64) saved.push_back(state);
      else if (c == '}' && !saved.empty()) state = saved.back(), saved.pop_back();
      ++i;
      continue;
    }
    if (c != '\\' || i + 1 >= s.size()) {
      piece += c;
      ++i;
      continue;
    }
    const char k = s[i + 1];
    i += 2;
    switch (k) {
    case 'P': case 'X': flush(); sink.Break(false); break;
    case 'N': flush(); sink.Break(true); break;
    case '~': piece += ' '; break;
    case '\\': case '{': case '}': piece += k; break;
    case 'L': case 'l': case 'O': case 'o': case 'K': case 'k': break;
    case 'S': appendStacked(setting(s, i), piece); break;
    case 'H': flush(); state.Height = factor(setting(s, i), state.Height); break;
    case 'W': flush(); state.WidthFactor = factor(setting(s, i), state.WidthFactor); break;
    default: setting(s, i); break;  // \f…; \Q…; \T…; \A…; \C…; \c…; \p…; and the like
    }
  }
  flush();
}

// Gathers markup into plain text, paragraphs on lines of their own.
struct TPlainSink {
  std::string Out;
  void Text(const std::string& piece, double, double) { Out += piece; }
  void Break(bool) { Out += '\n'; }
};


// One paragraph's words set into lines no wider than Width (none when 0).
struct TLaidLine {
  std::string Text;
  double Height = 0, Width = 0, WidthFactor = 1;
  bool ColumnBreak = false;  // the next line starts the next column
};

class TWrapSink {
public:
  TWrapSink(double height, double width) : FHeight(height), FWidth(width) { NewLine(); }

  void Text(const std::string& piece, double height, double widthFactor)
  {
    // Words with the blank before them: a line breaks before a word that does not fit.
    std::size_t from = 0;
    while (from < piece.size()) {
      std::size_t end = piece.find(' ', from + 1);
      if (end == std::string::npos) end = piece.size();
      Word(piece.substr(from, end - from), height, widthFactor);
      from = end;
    }
  }

  void Break(bool column)
  {
    Lines.back().ColumnBreak = column;
    NewLine();
  }

  std::vector<TLaidLine> Lines;

private:
  void NewLine()
  {
    Lines.push_back({});
    Lines.back().Height = FHeight;
    FFirst = true;
  }

  void Word(std::string word, double height, double widthFactor)
  {
    TLaidLine* line = &Lines.back();
    const double wide = textWidth(line->Text + word) * height * widthFactor;
    if (FWidth > 0 && !line->Text.empty() && wide > FWidth * 1.0001 && word.front() == ' ') {
      NewLine();
      line = &Lines.back();
      word.erase(0, 1);
    }
    if (FFirst) line->Height = height, line->WidthFactor = widthFactor, FFirst = false;
    line->Height = std::max(line->Height, height);
    line->Text += word;
    line->Width = textWidth(line->Text) * line->Height * line->WidthFactor;
  }

  double FHeight, FWidth;
  bool FFirst = true;
};

TTextHAlign flipped(TTextHAlign h)
{
  return h == TTextHAlign::Left ? TTextHAlign::Right : h == TTextHAlign::Right ? TTextHAlign::Left : h;
}

} // namespace

void layoutText(TParseContext& c, TSourceEntity& e)
{
  TTextData& t = *e.Text;
  if (e.String == TSourceEntity::NoString) return;
  double height = e.Height;
  double widthFactor = t.WidthFactor > 0 && std::isfinite(t.WidthFactor) ? double(t.WidthFactor) : 1.0;
  double width = textWidth(c.StringAt(e.String)) * height * widthFactor;
  const int h = std::clamp(t.HJustify, 0, 5), v = std::clamp(t.VJustify, 0, 3);
  // Justified texts stand on their second point; aligned and fitted ones run from the first
  // to the second, the one taller or shorter, the other wider or narrower to fit.
  const bool justified = (h != 0 || v != 0) && t.HasAlign;
  TTextLine line;
  line.String = e.String;
  if ((h == 3 || h == 5) && justified) {
    const double dx = double(t.AlignX) - e.X1, dy = double(t.AlignY) - e.Y1, length = std::hypot(dx, dy);
    if (length > 0 && width > 0) {
      e.Start = static_cast<float>(degrees(std::atan2(dy, dx)));
      if (h == 3) height *= length / width;
      else widthFactor *= length / width;
      width = length;
    }
  } else {
    line.HAlign = h == 1 || h == 4 ? TTextHAlign::Center : h == 2 ? TTextHAlign::Right : TTextHAlign::Left;
    line.VAlign = h == 4 ? TTextVAlign::Middle
                : v == 1 ? TTextVAlign::Bottom : v == 2 ? TTextVAlign::Middle
                : v == 3 ? TTextVAlign::Top : TTextVAlign::Baseline;
    if (justified) e.X1 = t.AlignX, e.Y1 = t.AlignY;
  }
  // Mirrored: written backwards the text runs the other way from its point, upside down it
  // hangs from it.
  if (t.Mirror & 2) line.HAlign = flipped(line.HAlign);
  if (t.Mirror & 4) {
    // Turned over its baseline the descenders stand above it: the box of a readable text
    // aligned the other way, raised by their depth where they lie outside it.
    const TTextVAlign v0 = line.VAlign;
    line.VAlign = v0 == TTextVAlign::Top ? TTextVAlign::Bottom
                : v0 == TTextVAlign::Middle ? TTextVAlign::Middle : TTextVAlign::Top;
    if (v0 == TTextVAlign::Baseline || v0 == TTextVAlign::Middle) line.Y = static_cast<float>(Descender * height);
  }
  line.Height = static_cast<float>(height);
  line.Width = static_cast<float>(width);
  line.WidthFactor = static_cast<float>(widthFactor);
  t.Lines.assign(1, line);
}

void layoutMText(TParseContext& c, TSourceEntity& e)
{
  TTextData& t = *e.Text;
  const double height = e.Height;
  if (!(height > 0) || !std::isfinite(height)) return;
  const bool columns = t.Columns > 1 && t.ColumnWidth > 0;
  const double wrapAt = columns ? double(t.ColumnWidth) : std::max(0.0, double(t.RefWidth));
  TWrapSink sink(height, std::isfinite(wrapAt) ? wrapAt : 0.0);
  readMarkup(t.Raw, height, sink);
  if (sink.Lines.size() == 1 && sink.Lines[0].Text.empty()) return;

  const int attachment = std::clamp<int>(t.Attachment, 1, 9) - 1;
  const TTextHAlign h = attachment % 3 == 0 ? TTextHAlign::Left
                      : attachment % 3 == 1 ? TTextHAlign::Center : TTextHAlign::Right;
  const double spacing = t.LineSpacing > 0 && t.LineSpacing <= 4 ? double(t.LineSpacing) : 1.0;
  const double columnHeight = columns && t.ColumnHeight > 0 ? double(t.ColumnHeight) : 0.0;
  if (t.HasDirection && (t.DirX != 0 || t.DirY != 0))
    e.Start = static_cast<float>(degrees(std::atan2(double(t.DirY), double(t.DirX))));

  // Lines downwards from the top, each its capitals' height below the one before it by the
  // paragraph's spacing; a column full or broken goes on in the next.
  double x = 0, top = 0, deepest = 0;
  bool firstInColumn = true;
  for (std::size_t k = 0; k < sink.Lines.size(); ++k) {
    const TLaidLine& l = sink.Lines[k];
    double lineTop = firstInColumn ? 0.0 : top - (LineAdvance * spacing - 1) * l.Height;
    if (columns && !firstInColumn && columnHeight > 0 && lineTop - l.Height * (1 + Descender) < -columnHeight) {
      x += double(t.ColumnWidth) + double(t.Gutter);
      lineTop = 0;
    }
    top = lineTop - l.Height;
    deepest = std::min(deepest, top - Descender * l.Height);
    firstInColumn = false;
    if (!l.Text.empty()) {
      TTextLine line;
      line.String = c.Intern(l.Text);
      line.X = static_cast<float>(x);
      line.Y = static_cast<float>(lineTop);
      line.Height = static_cast<float>(l.Height);
      line.Width = static_cast<float>(l.Width);
      line.WidthFactor = static_cast<float>(l.WidthFactor);
      line.HAlign = h;
      line.VAlign = TTextVAlign::Top;
      t.Lines.push_back(line);
    }
    if (columns && l.ColumnBreak) {
      x += double(t.ColumnWidth) + double(t.Gutter);
      firstInColumn = true;
      top = 0;
    }
  }
  // Attached at its middle or bottom, the block moves up by half or all its depth.
  const double depth = columns && columnHeight > 0 ? columnHeight : -deepest;
  const double shift = attachment / 3 == 0 ? 0.0 : attachment / 3 == 1 ? depth / 2 : depth;
  for (TTextLine& line : t.Lines) line.Y = static_cast<float>(line.Y + shift);
}

} // namespace sonvela::dxf

namespace sonvela {

std::string plainText(std::string_view s, bool mtext)
{
  if (mtext) {
    dxf::TPlainSink sink;
    dxf::readMarkup(s, 1.0, sink);
    return sink.Out;
  }
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();)
    if (!dxf::specialCharacter(s, i, out)) out += s[i++];
  return out;
}

} // namespace sonvela
