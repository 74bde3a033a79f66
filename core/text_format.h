// Texts of the text database used as formats. A data text never reaches printf: the caller
// states the conversions it fills, in order ("%s", "%d", "%u", each with flags and a width;
// "%%" is a percent sign), and the text may use a leading part of them. A text with more
// conversions than the caller fills, another kind, "%n", "*", a precision or a position
// shows as it stands, with one log line. A caller may name placeholders of its own ("%t")
// that pass through untouched for a later step to fill.
#pragma once
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

class FormatArg {
 public:
  static FormatArg Str(std::string_view text) { return FormatArg('s', std::string(text), 0); }
  static FormatArg Int(long long value) { return FormatArg('d', {}, value); }
  static FormatArg Uint(unsigned long long value) {
    return FormatArg('u', {}, static_cast<long long>(value));
  }

  // 's', 'd' or 'u'.
  char Kind() const { return kind_; }
  const std::string& Text() const { return text_; }
  long long Number() const { return number_; }

 private:
  FormatArg(char kind, std::string text, long long number)
      : kind_(kind), text_(std::move(text)), number_(number) {}
  char kind_;
  std::string text_;
  long long number_;
};

// The text with its conversions filled from the arguments in order, or the text as it
// stands when it asks for what the caller does not give.
std::string FormatText(std::string_view format, std::span<const FormatArg> args,
                       std::string_view kept = {});
std::string FormatText(std::string_view format, std::initializer_list<FormatArg> args,
                       std::string_view kept = {});

// Whether the text's conversions are a leading part of the kinds ("s", "sd", ...): the rule
// by which FormatText fills a text rather than showing it as it stands.
bool FormatTextFits(std::string_view format, std::string_view kinds, std::string_view kept = {});
