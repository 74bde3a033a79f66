/*
 * Fills a text in two stages: Parse cuts it into literal pieces and conversions and Fits compares
 * their kinds with those of the arguments, then Render turns the arguments into characters. Output
 * starts only after both checks pass, so a text is filled completely or returned unchanged, never
 * in part. FormatTextFits runs the same checks on the kinds alone, so callers can test a text
 * without having any arguments.
 */
#include "core/text_format.h"

#include <cctype>
#include <string>
#include <vector>

#include "core/error.h"

namespace {

// Widths above this come from a damaged text, not from a layout.
constexpr int kMaxWidth = 255;

struct Conversion {
  bool leftAlign = false;
  bool zeroPad = false;
  bool plusSign = false;
  bool spaceSign = false;
  int width = 0;
  char kind = 0;  // 's', 'd' or 'u'
};

// One piece of a parsed text: literal characters or a conversion.
struct Piece {
  std::string literal;
  bool isConversion = false;
  Conversion conversion;
};

// Splits the text; false (with the reason) when a conversion is not one of ours.
bool Parse(std::string_view text, std::string_view kept, std::vector<Piece>& pieces,
           std::string& reason) {
  Piece literal;
  // Files the literal run gathered so far, if there is one. The reset is needed because a
  // moved-from string has no guaranteed content.
  auto flushLiteral = [&] {
    if (!literal.literal.empty()) pieces.push_back(std::move(literal));
    literal = Piece{};
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      literal.literal += text[i];
      continue;
    }
    std::size_t j = i + 1;
    if (j < text.size() && text[j] == '%') {
      literal.literal += '%';
      i = j;
      continue;
    }
    // Tested before flags and kinds, so a kept character wins even over 'd' or 's'. Only the bare
    // pair passes: with "t" kept, "%t" stays literal but "%5t" is refused as an unknown
    // conversion.
    if (j < text.size() && kept.find(text[j]) != std::string_view::npos) {
      literal.literal += '%';
      literal.literal += text[j];
      i = j;
      continue;
    }
    Conversion c;
    // Flags may come in any order and repeat. A zero here is a flag, so "%05d" means zero padding
    // and width 5, while "%50d" is simply width 50.
    for (; j < text.size(); ++j) {
      const char f = text[j];
      if (f == '-') c.leftAlign = true;
      else if (f == '0') c.zeroPad = true;
      else if (f == '+') c.plusSign = true;
      else if (f == ' ') c.spaceSign = true;
      else if (f == '#') continue;
      else break;
    }
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
      c.width = c.width * 10 + (text[j] - '0');
      // Checked after each digit, so the width can't overflow: it reaches at most 2559 before
      // being refused.
      if (c.width > kMaxWidth) {
        reason = "a width above 255";
        return false;
      }
      ++j;
    }
    if (j >= text.size()) {
      reason = "a conversion cut off at the end";
      return false;
    }
    const char k = text[j];
    if (k == 's' || k == 'd' || k == 'u') {
      c.kind = k;
    } else if (k == 'i') {
      // Stored as 'd' so that Fits matches it with an Int argument.
      c.kind = 'd';
    } else if (k == 'n') {
      reason = "%n";
      return false;
    } else if (k == '*') {
      reason = "a width taken from the arguments";
      return false;
    } else if (k == '$') {
      reason = "a position";
      return false;
    } else if (k == '.') {
      reason = "a precision";
      return false;
    } else {
      reason = std::string("the conversion '") + k + "'";
      return false;
    }
    flushLiteral();
    Piece piece;
    piece.isConversion = true;
    piece.conversion = c;
    pieces.push_back(std::move(piece));
    i = j;
  }
  flushLiteral();
  return true;
}

// Whether the parsed conversions are a leading part of the kinds.
bool Fits(const std::vector<Piece>& pieces, std::string_view kinds, std::string& reason) {
  std::size_t n = 0;
  for (const Piece& piece : pieces) {
    if (!piece.isConversion) continue;
    // Too few conversions are fine, too many are not: kinds "sd" accept "%s" or plain text, but
    // "%d" fails because the first kind is 's'.
    if (n >= kinds.size()) {
      reason = "more conversions than the " + std::to_string(kinds.size()) + " it is given";
      return false;
    }
    if (piece.conversion.kind != kinds[n]) {
      reason = std::string("'") + piece.conversion.kind + "' where '" + kinds[n] + "' is given";
      return false;
    }
    ++n;
  }
  return true;
}

std::string Pad(std::string body, const Conversion& c, bool numeric) {
  const std::size_t width = static_cast<std::size_t>(c.width);
  if (body.size() >= width) return body;
  const std::size_t fill = width - body.size();
  // Left alignment is decided first, so '-' overrides '0'.
  if (c.leftAlign) return body + std::string(fill, ' ');
  if (numeric && c.zeroPad) {
    // Zeros go after the sign.
    std::size_t signEnd = (!body.empty() && (body[0] == '-' || body[0] == '+' || body[0] == ' ')) ? 1 : 0;
    // For example, -42 with "%06d" has a fill of 3 and becomes "-00042".
    return body.substr(0, signEnd) + std::string(fill, '0') + body.substr(signEnd);
  }
  return std::string(fill, ' ') + body;
}

std::string Render(const Conversion& c, const FormatArg& arg) {
  switch (c.kind) {
    case 's': return Pad(arg.Text(), c, false);
    case 'd': {
      const long long v = arg.Number();
      std::string body = std::to_string(v);
      if (v >= 0 && c.plusSign) body = "+" + body;
      else if (v >= 0 && c.spaceSign) body = " " + body;
      return Pad(std::move(body), c, true);
    }
    // Uint keeps its value in a signed field; the cast back restores values above the signed
    // range.
    default: return Pad(std::to_string(static_cast<unsigned long long>(arg.Number())), c, true);
  }
}

std::string Kinds(std::span<const FormatArg> args) {
  std::string kinds;
  for (const FormatArg& arg : args) kinds += arg.Kind();
  return kinds;
}

}  // namespace

std::string FormatText(std::string_view format, std::span<const FormatArg> args,
                       std::string_view kept) {
  std::vector<Piece> pieces;
  std::string reason;
  if (!Parse(format, kept, pieces, reason) || !Fits(pieces, Kinds(args), reason)) {
    const std::string shown(format.substr(0, 80));
    LogLine("Text shown unformatted (%s): \"%s\"", reason.c_str(), shown.c_str());
    return std::string(format);
  }
  std::string out;
  std::size_t n = 0;
  for (const Piece& piece : pieces) {
    // The index stays in range because Fits has already limited the conversions to the arguments
    // given.
    if (piece.isConversion) out += Render(piece.conversion, args[n++]);
    else out += piece.literal;
  }
  return out;
}

std::string FormatText(std::string_view format, std::initializer_list<FormatArg> args,
                       std::string_view kept) {
  return FormatText(format, std::span<const FormatArg>(args.begin(), args.size()), kept);
}

bool FormatTextFits(std::string_view format, std::string_view kinds, std::string_view kept) {
  std::vector<Piece> pieces;
  std::string reason;
  return Parse(format, kept, pieces, reason) && Fits(pieces, kinds, reason);
}
