/*
 * Runs WinMain, which ignores these arguments, and returns its quit code.
 */
#include "app/spine.h"

int main() { return WinMain(nullptr, nullptr, "", 1); }
