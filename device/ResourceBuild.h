#pragma once
// The resource build at start-up: when the source assets are at hand, changed ones are built
// into the run-time formats under "Resource" before anything loads.
//
// The builder itself belongs to the developer tools, which stand above the engine: they install
// it with SetResourceBuilder. Without one (a game built without the tools) nothing is built and
// the game runs on the resources it was shipped with. The client as built here runs on the
// "Resource" folder that the CMake build makes from Asset/ and installs no builder.
//
//     SetResourceBuilder(&RunResourceBuilder);   // the tools, at start-up
//     RegisterResourceBuilders(true);            // before anything is loaded

// One kind of source asset and how it is recognised; the build function is the builder's.
struct ResourceBuildCommand {
    const char* kind;             // "file", "animation", ...
    const char* sourceExtension;  // null: any extension
};

constexpr int kResourceBuildCommandCount = 8;
// The commands in the order they are registered: file copy, animation, cube texture, data, mesh,
// texture, movie, sound.
extern const ResourceBuildCommand kResourceBuildCommands[kResourceBuildCommandCount];

// Builds every changed asset under assetRoot into targetRoot with the commands, in their order.
using ResourceBuilderFunction = void (*)(const char* assetRoot, const char* targetRoot,
                                         const ResourceBuildCommand* commands, int commandCount);
void SetResourceBuilder(ResourceBuilderFunction builder);

// The asset root is "../Asset", else "mod". When assets are required and neither exists,
// nothing is built. Returns whether the builder ran.
bool RegisterResourceBuilders(bool assetsRequired);
