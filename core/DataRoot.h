#pragma once
// The data root: one DataNode tree mirroring the data directory "Resource/Data".
//
// Each subdirectory (not beginning with ".") is a child named like the directory, filled the
// same way; each ".g" file is a child named like the file without its extension, holding the
// file's top-level nodes (and its meta block as meta node). So the first components of a path
// name a directory and a file: "reward.refundRatio" is the key refundRatio of
// Resource/Data/reward.g, "string.english" the file Resource/Data/string/english.g.
// Directories and files are taken in byte-wise name order, so the tree is the same on every
// machine. A file with syntax errors holds what could be read (the errors are reported under its
// path); a file that cannot be mapped (an empty one, for instance) is left out.
//
// Engine start-up builds the global root once (BeginDataRootLoad, FinishDataRootLoad); afterwards
// it is only read, on the main thread. Nodes found in it stay valid as long as the tree is not changed.
//
//     DataNode* root = CreateDataRoot();           // "Resource/Data"
//     float ratio = root->GetFloat("reward.refundRatio", 0.0f);

class DataNode;

constexpr const char kDataRootDirectory[] = "Resource/Data";

// Builds (or builds anew) the global data root, named directory, from that directory.
DataNode* CreateDataRoot(const char* directory = kDataRootDirectory);
// The same in two halves, the build on a thread of its own in between, so that start-up reads
// the data while the window and its driver come up: Begin frees the old root and starts the
// build (nothing while one runs); Finish waits for it and makes it the global root (without a
// Begin it builds at once, as CreateDataRoot). Nothing reads the root between the two.
void BeginDataRootLoad(const char* directory = kDataRootDirectory);
DataNode* FinishDataRootLoad(const char* directory = kDataRootDirectory);
// The global data root; null before CreateDataRoot.
DataNode* GetDataRoot();
// Frees the global data root (at shut-down and in tests).
void DestroyDataRoot();
