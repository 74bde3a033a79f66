/*
 * Turns DirectX and COM result codes into readable text and prints error reports to standard
 * error. ReportDirectXError supplies a small local buffer to DirectXErrorText, which looks the
 * code up in a constant table and writes to that buffer only when the code is not listed. Nothing
 * is kept between calls.
 */
#include "media/directx_error.h"

#include <cstdio>

namespace {

// Builds a DirectDraw code as DirectX headers do: the failure bit and the facility in the high
// half, the error number in the low half. DrawCode(450) is 0x88760000 + 0x1C2 = 0x887601C2.
// Numbers must stay below 0x10000, or they would carry into the facility.
constexpr std::uint32_t DrawCode(std::uint32_t n) { return 0x88760000u + n; }
// The DirectSound counterpart: SoundCode(150) is 0x88780096.
constexpr std::uint32_t SoundCode(std::uint32_t n) { return 0x88780000u + n; }
// The DirectPlay counterpart: PlayCode(190) is 0x887700BE. The same number can appear in all three
// groups, as 10 does, and still give three different codes.
constexpr std::uint32_t PlayCode(std::uint32_t n) { return 0x88770000u + n; }

// One table row. The text is a string literal, so pointers to it stay valid for the whole run of
// the program.
struct CodeText {
  // Unsigned, because failure codes have the top bit set and would not fit a signed 32-bit
  // constant without narrowing.
  std::uint32_t code;
  const char* text;
};

// Searched from the top, so the order does not matter as long as no code appears twice; with a
// duplicate the first row would win. Codes shared by several DirectX parts, such as E_FAIL or
// E_OUTOFMEMORY, are listed once under the common COM group. The input codes are written out in
// full because they do not share one DirectX base: most are Windows error numbers under 0x8007.
constexpr CodeText kCodes[] = {
    // Common COM codes.
    {0x00000000u, "S_OK: the operation succeeded"},
    {0x00000001u, "S_FALSE: the operation succeeded with nothing to do"},
    {0x80004001u, "E_NOTIMPL: the operation is not supported"},
    {0x80004002u, "E_NOINTERFACE: the interface is not supported"},
    {0x80004003u, "E_POINTER: an invalid pointer was passed"},
    {0x80004004u, "E_ABORT: the operation was aborted"},
    {0x80004005u, "E_FAIL: an undetermined error occurred"},
    {0x8000FFFFu, "E_UNEXPECTED: an unexpected failure occurred"},
    {0x80070005u, "E_ACCESSDENIED: access was denied"},
    {0x80070006u, "E_HANDLE: an invalid handle was passed"},
    {0x8007000Eu, "E_OUTOFMEMORY: not enough memory"},
    {0x80070057u, "E_INVALIDARG: an invalid parameter was passed"},
    {0x8000000Au, "E_PENDING: the data is not yet available"},
    {0x80040110u, "CLASS_E_NOAGGREGATION: the object cannot be aggregated"},
    {0x800401F0u, "CO_E_NOTINITIALIZED: COM was not initialised"},
    // Display.
    {DrawCode(5), "DDERR_ALREADYINITIALIZED: the object is already initialised"},
    {DrawCode(10), "DDERR_CANNOTATTACHSURFACE: the surface cannot be attached"},
    {DrawCode(20), "DDERR_CANNOTDETACHSURFACE: the surface cannot be detached"},
    {DrawCode(40), "DDERR_CURRENTLYNOTAVAIL: no support is currently available"},
    {DrawCode(55), "DDERR_EXCEPTION: an exception occurred"},
    {DrawCode(90), "DDERR_HEIGHTALIGN: the height is not aligned"},
    {DrawCode(95), "DDERR_INCOMPATIBLEPRIMARY: the primary surface is incompatible"},
    {DrawCode(100), "DDERR_INVALIDCAPS: invalid capabilities"},
    {DrawCode(110), "DDERR_INVALIDCLIPLIST: invalid clip list"},
    {DrawCode(120), "DDERR_INVALIDMODE: the display mode is not supported"},
    {DrawCode(130), "DDERR_INVALIDOBJECT: an invalid object was passed"},
    {DrawCode(145), "DDERR_INVALIDPIXELFORMAT: invalid pixel format"},
    {DrawCode(150), "DDERR_INVALIDRECT: invalid rectangle"},
    {DrawCode(160), "DDERR_LOCKEDSURFACES: surfaces are locked"},
    {DrawCode(212), "DDERR_NOCOOPERATIVELEVELSET: no cooperative level was set"},
    {DrawCode(225), "DDERR_NOEXCLUSIVEMODE: exclusive mode is required"},
    {DrawCode(255), "DDERR_NOTFOUND: the item was not found"},
    {DrawCode(380), "DDERR_OUTOFVIDEOMEMORY: not enough display memory"},
    {DrawCode(430), "DDERR_SURFACEBUSY: the surface is busy"},
    {DrawCode(450), "DDERR_SURFACELOST: the surface memory was lost"},
    {DrawCode(540), "DDERR_WASSTILLDRAWING: a previous operation is still drawing"},
    {DrawCode(564), "DDERR_PRIMARYSURFACEALREADYEXISTS: a primary surface already exists"},
    {DrawCode(581), "DDERR_EXCLUSIVEMODEALREADYSET: exclusive mode is already set"},
    {DrawCode(582), "DDERR_NOTFLIPPABLE: the surface cannot be flipped"},
    {DrawCode(584), "DDERR_NOTLOCKED: the surface is not locked"},
    {DrawCode(587), "DDERR_WRONGMODE: the surface was made in another mode"},
    // Sound.
    {SoundCode(10), "DSERR_ALLOCATED: the resources are already in use"},
    {SoundCode(30), "DSERR_CONTROLUNAVAIL: the control is not available"},
    {SoundCode(50), "DSERR_INVALIDCALL: the call is not valid now"},
    {SoundCode(70), "DSERR_PRIOLEVELNEEDED: a higher priority level is needed"},
    {SoundCode(100), "DSERR_BADFORMAT: the wave format is not supported"},
    {SoundCode(120), "DSERR_NODRIVER: no sound driver is available"},
    {SoundCode(130), "DSERR_ALREADYINITIALIZED: the object is already initialised"},
    {SoundCode(150), "DSERR_BUFFERLOST: the buffer memory was lost"},
    {SoundCode(160), "DSERR_OTHERAPPHASPRIO: another program has a higher priority"},
    {SoundCode(170), "DSERR_UNINITIALIZED: the object is not initialised"},
    // Session.
    {PlayCode(5), "DPERR_ALREADYINITIALIZED: the object is already initialised"},
    {PlayCode(10), "DPERR_ACCESSDENIED: the session is not open to new players"},
    {PlayCode(20), "DPERR_ACTIVEPLAYER: the player is active"},
    {PlayCode(30), "DPERR_BUFFERTOOSMALL: the buffer is too small"},
    {PlayCode(40), "DPERR_CANTADDPLAYER: the player cannot be added"},
    {PlayCode(50), "DPERR_CANTCREATEGROUP: the group cannot be created"},
    {PlayCode(60), "DPERR_CANTCREATEPLAYER: the player cannot be created"},
    {PlayCode(70), "DPERR_CANTCREATESESSION: the session cannot be created"},
    {PlayCode(80), "DPERR_CAPSNOTAVAILABLEYET: the capabilities are not yet known"},
    {PlayCode(90), "DPERR_EXCEPTION: an exception occurred"},
    {PlayCode(120), "DPERR_INVALIDFLAGS: invalid flags"},
    {PlayCode(130), "DPERR_INVALIDOBJECT: an invalid object was passed"},
    {PlayCode(150), "DPERR_INVALIDPLAYER: invalid player"},
    {PlayCode(155), "DPERR_INVALIDGROUP: invalid group"},
    {PlayCode(160), "DPERR_NOCAPS: no capabilities"},
    {PlayCode(170), "DPERR_NOCONNECTION: no connection"},
    {PlayCode(190), "DPERR_NOMESSAGES: no messages waiting"},
    {PlayCode(200), "DPERR_NONAMESERVERFOUND: no name server was found"},
    {PlayCode(210), "DPERR_NOPLAYERS: no players in the session"},
    {PlayCode(220), "DPERR_NOSESSIONS: no sessions were found"},
    {PlayCode(230), "DPERR_SENDTOOBIG: the message is too big"},
    {PlayCode(240), "DPERR_TIMEOUT: the operation timed out"},
    {PlayCode(250), "DPERR_UNAVAILABLE: the service is unavailable"},
    {PlayCode(270), "DPERR_BUSY: the session is busy"},
    {PlayCode(280), "DPERR_USERCANCEL: the user cancelled"},
    // Input.
    {0x80070015u, "DIERR_NOTINITIALIZED: the device is not initialised"},
    {0x8007001Eu, "DIERR_INPUTLOST: access to the device was lost"},
    {0x800700AAu, "DIERR_ACQUIRED: the device is acquired"},
    {0x8007000Cu, "DIERR_NOTACQUIRED: the device is not acquired"},
    {0x80040154u, "DIERR_DEVICENOTREG: the device is not registered"},
};

}  // namespace

// The result is either a table text or the caller's buffer, so it must not be used after that
// buffer is gone, and it must not be freed. The buffer must be valid and bufferSize positive, even
// though a listed code leaves the buffer untouched.
const char* DirectXErrorText(std::int32_t code, char* buffer, int bufferSize) {
  // The signed code is compared as unsigned: -2005532222 becomes 0x887601C2 and finds
  // DDERR_SURFACELOST.
  for (const CodeText& c : kCodes)
    if (c.code == static_cast<std::uint32_t>(code)) return c.text;
  // Cuts the text to the buffer size and ends it with a zero. The code is shown in signed decimal,
  // so a failure code appears as a negative number.
  std::snprintf(buffer, static_cast<std::size_t>(bufferSize), "DirectX: Unknown Error (%d)", code);
  return buffer;
}

// Prints whatever code it is given, success codes included, so deciding whether there is an error
// is up to the caller. It neither stops the program nor returns a result.
void ReportDirectXError(const char* sourceFile, int sourceLine, std::int32_t code) {
  // Room to spare: the longest fallback text, with the 11 characters of -2147483648, takes 36
  // characters and the ending zero.
  char buffer[64];
  // A null file name prints as a question mark, since passing null to %s is undefined. The local
  // buffer is still alive while the text is printed.
  std::fprintf(stderr, "\nError Reported in %s (%d)\n%s\n", sourceFile ? sourceFile : "?",
               sourceLine, DirectXErrorText(code, buffer, sizeof buffer));
}
