// Saved games and scenario files: the writer of a whole saved game, the top-level readers
// of the province, country and interface blocks, and the loader that tells its caller
// whether the file was read without errors.
#pragma once
#include <string>
#include <string_view>

class CBlockNode;
class CCountry;
class CParseContext;
class CProvince;

// Writes the whole saved game into the context (opened for writing): header, globaldata,
// the provinces 0..138, every country, the interface (single player only) and every
// combat. sessionFileName names the option file in the header. 0, or the first write
// error (-2).
int WriteSaveGame(CParseContext& context, std::string_view sessionFileName);

// Writes the saved game to a temporary file beside the path, closes it and renames it over
// the path, so that a failed save never leaves a cut file under the name. 0, or -2 after a
// reported error (the old file is then left as it was).
int SaveGameToFile(std::string_view path);

// Top-level readers, called after "province = {", "country = {" and "interface = {".
// 0 when the block was read, -2 after a reported error; a province or country block with
// an error is passed over up to its closing brace.
int ReadProvinceBlock(CParseContext& context);
int ReadCountryBlock(CParseContext& context);
int ReadInterface(CParseContext& context);
CBlockNode* WriteInterface();

// The province block of a record, and its reader (the statements after "id"): 0 after the
// closing "}", -2 after a reported error (the rest of the block passed over), -1 at the
// end of the file.
CBlockNode* WriteProvince(const CProvince& province);
int ReadProvince(CProvince& province, CParseContext& context);
// The order of the units in each province as a saved game gave it: applied once the whole
// file is read (the units enter their provinces with their countries); dropped.
void ApplySavedUnitOrder();
void ClearSavedUnitOrder();

// The country block with its units, and its reader (the statements after "tag"), as above.
CBlockNode* WriteCountry(const CCountry& country);
int ReadCountry(CCountry& country, CParseContext& context);

// Registers the header, province, country and interface readers with the data-file
// language; the globaldata and combat readers stay as their owners registered them.
void RegisterSaveGameReaders();

// Errors noted while a file was read: every error that passed over a block or stopped the
// file. ResetLoadErrors before reading; the game must not run a world read with errors.
void ResetLoadErrors();
int LoadErrorCount();
// The file just read was a saved game that ended with its end mark, read without errors:
// it held the whole game, its schedule and generator state included.
bool LoadedWholeSave();
// After a whole saved game is prepared, on the host: the events the load filed give way to
// the saved event queue, filed as it stood.
void RestoreSavedEventQueue();
// Counts an error that a nested reader has already reported.
void NoteLoadError();
// Reports the message through the context and counts it as a load error.
void ReportLoadError(CParseContext& context, const char* message);

struct LoadResult {
  bool opened = false;
  // True when every statement was read without errors up to the end of the file.
  bool ok = false;
  int errors = 0;
};
// Reads a scenario or saved game through the registered top-level readers (the caller
// prepares the world first) and answers whether it was read whole and without errors.
LoadResult ReadGameFile(std::string_view path);
