#pragma once

// Where a test, benchmark or fuzz program's sources, its build and the programs it starts are.
// The values sit in a small source the build writes into the program's build folder (the CMake
// function game_paths), not on the compiler's command line: a checkout's own path in a compile
// definition would give every object that sees it a different hash in the compiler cache, so two
// checkouts of one commit (or a fresh clone against a warm cache) could share none of them.
//
// Every function returns a string that lives as long as the program. The ...Path forms return the
// folder with `below` appended ("/Asset/Data"), ready for a const char* parameter as a glued
// literal was. Asking for a value the program's CMakeLists.txt does not name stops the program
// with a line that says which.

// The test program's own source folder (tests/<subsystem>) and its build folder.
const char* TestSourceDir();
const char* TestSourcePath(const char* below);
const char* TestBinaryDir();
const char* TestBinaryPath(const char* below);
// The checkout's root and the run directory the build fills ("Resource/", the game's program).
const char* GameSourceDir();
const char* GameSourcePath(const char* below);
const char* GameRunDir();
const char* GameRunPath(const char* below);
// The game's asset folder as the resource build's link in the build folder names it.
const char* GameAssetLinkDir();
const char* GameAssetLinkPath(const char* below);
// The programs the process tests start.
const char* TarvennePath();
const char* ProfileToolPath();
const char* ResourceBuildPath();
const char* TestserverPath();
const char* LobbyclientPath();
const char* BareWindowPath();
// The accounts the test server starts with, and the data a second player's client reads.
const char* TestserverAccounts();
const char* ToolsAccounts();
const char* LobbyclientData();
const char* LobbyclientDataPath(const char* below);
// The fuzz targets' rule data.
const char* FuzzRulesData();
const char* FuzzRulesDataPath(const char* below);
