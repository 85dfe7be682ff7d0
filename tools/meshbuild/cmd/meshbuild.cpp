// meshbuild: the mesh build of the course and sky exports, run by the build.
//
//     meshbuild <source data directory> <source .vrt> <destination .nod>
//
// The source data directory holds the material definitions the exports name ("Asset/Data");
// the node file is written only when the whole source builds. Exits 1 after printing the
// reason otherwise.

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/Log.h"
#include "tools/meshbuild/MeshSourceBuild.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: meshbuild <source data directory> <source .vrt> <destination .nod>\n");
        return 2;
    }
    AddLogHandler(new StderrLogHandler());
    DataNode* data = CreateDataRoot(argv[1]);
    const bool built = BuildMeshFile(argv[2], argv[3], data);
    DestroyDataRoot();
    RemoveLogHandlers();
    return built ? 0 : 1;
}
