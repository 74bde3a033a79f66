/*
 * Writes generated files under one root folder and loads the table of arms. Each file writer turns
 * its data path into a disk path, passes the data to a write function and hands the result to
 * Done, which either counts the file or records an error. LoadArms reports into the same error
 * list, so problems add up there instead of stopping the run at the first one.
 */
#include "content/media/output.h"

#include <fstream>
#include <set>
#include <sstream>

namespace gen {

std::string Output::Path(std::string_view dataPath) const {
  std::string p = root_;
  p += '/';
  // Backslashes become slashes, so with root "out" the data path gfx\fonts\arial8.bmp gives
  // out/gfx/fonts/arial8.bmp.
  for (char c : dataPath) p += c == '\\' ? '/' : c;
  return p;
}

void Output::Done(bool ok, std::string_view dataPath) {
  if (ok) {
    ++files_;
  } else {
    Fail("could not write " + Path(dataPath));
  }
}

void Output::Bmp8(std::string_view dataPath, const Image8& img, const Palette& pal) {
  // An odd width is recorded as an error, but the picture is still written and, if that succeeds,
  // counted.
  if (img.w % 2 != 0) Fail("odd width in " + std::string(dataPath));
  Done(content::WriteBmp8(Path(dataPath), img.w, img.h, img.px, pal), dataPath);
}

void Output::Bmp24(std::string_view dataPath, const ImageRgb& img) {
  Done(content::WriteBmp24(Path(dataPath), img.w, img.h, img.px), dataPath);
}

void Output::PaletteFile(std::string_view dataPath, const Palette& pal) {
  Done(WritePaletteFile(Path(dataPath), pal), dataPath);
}

void Output::Bytes(std::string_view dataPath, const std::vector<std::uint8_t>& bytes) {
  Done(content::WriteFileBytes(Path(dataPath), bytes), dataPath);
}

void Output::Text(std::string_view dataPath, const std::string& text) {
  Done(content::WriteFileText(Path(dataPath), text), dataPath);
}

void Output::Png(std::string_view dataPath, const ImageRgb& img) {
  Done(content::WritePngCompressed(Path(dataPath), img.w, img.h, img.px), dataPath);
}

void Output::AddToSheet(std::string section, std::string caption, ImageRgb image) {
  sheet_.push_back({std::move(section), std::move(caption), std::move(image)});
}


bool LoadArms(Output& out, std::vector<Arms>* arms) {
  std::string path = out.Sources() + "/heraldry.txt";
  std::ifstream in(path);
  if (!in) {
    out.Fail("cannot read " + path);
    return false;
  }
  static const std::set<std::string> kDivisions = {
      "plain",   "pale",    "fess",    "bend", "quarterly", "chief",  "palebar", "fessbar", "cross",
      "saltire", "chevron", "bordure", "paly", "barry",     "chequy", "bendbar", "pile",    "base"};
  static const std::set<std::string> kCharges = {
      "none",    "crown", "lion",  "eagle", "star", "tower", "key",     "axe",     "fish",
      "ship",    "moon",  "sun",   "tree",  "horn", "rose",  "roundel", "lozenge", "annulet",
      "antlers", "wheel", "sword", "bird",  "wolf", "bear",  "hammer",  "cross"};
  std::set<std::string> designs;
  std::string line;
  int lineNo = 0;
  // Rows from an earlier call are dropped; when the file can't be opened, the caller's vector
  // stays as it was.
  arms->clear();
  while (std::getline(in, line)) {
    // Counted before blank lines and # comments are skipped, so messages give the true line in the
    // file.
    ++lineNo;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream row(line);
    Arms a;
    std::string field, second, chargeTincture;
    if (!(row >> a.tag >> a.division >> field >> second >> a.charge >> chargeTincture)) {
      out.Fail(path + ":" + std::to_string(lineNo) + ": expected six columns");
      continue;
    }
    if (!kDivisions.count(a.division) || !kCharges.count(a.charge) ||
        !ParseTincture(field, &a.field) || !ParseTincture(second, &a.second) ||
        !ParseTincture(chargeTincture, &a.chargeTincture)) {
      out.Fail(path + ":" + std::to_string(lineNo) + ": unknown word in '" + line + "'");
      continue;
    }
    // Unlike the checks above, this one keeps the row, so a single mistake doesn't also upset the
    // row count below.
    if (a.field == a.second) {
      out.Fail(path + ":" + std::to_string(lineNo) + ": the two colours of " + a.tag +
               " are alike");
    }
    // What the shield shows: a plain field hides the second colour.
    std::string key =
        a.division + field + (a.division == "plain" ? "" : second) + a.charge + chargeTincture;
    // insert yields false for a key already seen: two plain rows that differ only in their second
    // colour clash here.
    if (!designs.insert(key).second)
      out.Fail(path + ": the arms of " + a.tag + " repeat another's");
    arms->push_back(a);
  }
  const auto& tags = CountryTags();
  // Equal sizes make the indexing in the loop below valid. Rows skipped above are missing from
  // this count.
  if (arms->size() != tags.size()) {
    out.Fail(path + ": expected " + std::to_string(tags.size()) + " rows, found " +
             std::to_string(arms->size()));
    return false;
  }
  // Rows must follow the order of CountryTags. The number reported counts accepted rows from 1,
  // not file lines.
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if ((*arms)[i].tag != tags[i]) {
      out.Fail(path + ": row " + std::to_string(i + 1) + " should be " + tags[i]);
      return false;
    }
  }
  // Errors recorded in out before this call also make the result false, even when the table itself
  // is sound.
  return out.Errors().empty();
}

}  // namespace gen
