// Result codes of the display, sound, session and input layers, and their trace texts.
#pragma once
#include <cstdint>

// Writes "\nError Reported in <file> (<line>)" and the description of the code to standard
// error. Unknown codes give "DirectX: Unknown Error (<code>)".
void ReportDirectXError(const char* sourceFile, int sourceLine, std::int32_t code);

// The description ReportDirectXError writes for a code.
const char* DirectXErrorText(std::int32_t code, char* buffer, int bufferSize);
