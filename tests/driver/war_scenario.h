// The war fixture of the driver tests and the busy-world benchmark: the generated scenario
// with two wars, made at run time from the generated file.
#pragma once
#include <string>

#include "tests/driver/driver_scenario.h"

namespace driver_test {

// The generated scenario with two wars: VAL against KAR on land, BIR against MEN at sea.
// VAL's host marches on KAR's fortress 81 where KAR's levy stands; a weak band stops in
// KAR's 82 (a fortress) and a stronger one marches through 82 on to 81. BIR's and MEN's
// fleets are sent to the sea 119.
inline std::string MakeWarScenario(std::string& error) {
  std::string text = ReadDataText("scenarios\\nykoping.kvg");
  if (text.empty()) {
    error = "no generated scenario";
    return {};
  }
  const struct {
    const char* from;
    const char* to;
  } edits[] = {
      // Room in the id series for the added armies.
      {"id = { type = 4712 id = 74 }", "id = { type = 4712 id = 200 }"},
      // VAL and KAR at war.
      {"    }\n    ownedprovinces = { 78 79 80 72 }",
       "        relation = { tag = KAR value = -150.000000 war = yes }\n"
       "    }\n    ownedprovinces = { 78 79 80 72 }"},
      {"    ownedprovinces = { 81 82 }",
       "    diplomacy = {\n        relation = { tag = VAL value = -150.000000 war = yes }\n"
       "    }\n    ownedprovinces = { 81 82 }"},
      // BIR and MEN at war.
      {"relation = { tag = MEN value = 90.000000 }",
       "relation = { tag = MEN value = -90.000000 war = yes }"},
      {"relation = { tag = BIR value = 90.000000 }",
       "relation = { tag = BIR value = -90.000000 war = yes }"},
      // KAR's fortresses: 81 lowered from 3 to 2, 82 raised from 0 to 1.
      {"id = 81 church = 1 castle = 5 market = 1 farm = 1 city = 2 barrack = 2 fortress = 3",
       "id = 81 church = 1 castle = 5 market = 1 farm = 1 city = 2 barrack = 2 fortress = 2"},
      {"id = 82 church = 1 castle = 1 market = 1 farm = 1 city = 1 barrack = 0 fortress = 0",
       "id = 82 church = 1 castle = 1 market = 1 farm = 1 city = 1 barrack = 0 fortress = 1"},
      // VAL's host marches on 81.
      {"        location = 79\n        development = no\n",
       "        location = 79\n        development = no\n        movetime = 2\n"
       "        movement = { 81 }\n"},
      // KAR's levy stronger, so that the battle lasts until the vanguard comes.
      {"        location = 81\n        development = no\n        spear = 420.000000",
       "        location = 81\n        development = no\n        spear = 1200.000000"},
      // Two more VAL armies in 78: a weak band for 82 and a vanguard through 82 to 81.
      {"    navalunit = {\n        id = { type = 4712 id = 10 }",
       "    landunit = {\n        id = { type = 4712 id = 190 }\n        name = \"Border Band\"\n"
       "        location = 78\n        development = no\n        movetime = 4\n"
       "        movement = { 82 }\n        spear = 30.000000\n    }\n"
       "    landunit = {\n        id = { type = 4712 id = 191 }\n        name = \"Vanguard\"\n"
       "        location = 78\n        development = no\n        movetime = 1\n"
       "        movement = { 82 81 }\n        spear = 300.000000\n        sword = 40.000000\n"
       "    }\n"
       "    navalunit = {\n        id = { type = 4712 id = 10 }"},
      // The fleets.
      {"        location = 114\n        development = no\n",
       "        location = 114\n        development = no\n        movetime = 2\n"
       "        movement = { 116 119 }\n"},
      {"        location = 123\n        development = no\n",
       "        location = 123\n        development = no\n        movetime = 3\n"
       "        movement = { 119 }\n"},
  };
  for (const auto& edit : edits) {
    if (!ReplaceOnce(text, edit.from, edit.to)) {
      error = std::string("the generated scenario has no single \"") + edit.from + "\"";
      return {};
    }
  }
  return text;
}

}  // namespace driver_test
