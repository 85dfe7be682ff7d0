#include "engine/QvmPlayerFile.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

struct LoadedMovie : MappedView {
    std::unique_ptr<unsigned char[]> bytes;
};

}  // namespace

MappedView* MapMovieFile(const char* path)
{
    std::string full = std::string("Resource/") + path;
    std::FILE* file = std::fopen(full.c_str(), "rb");
    if (!file)
        file = std::fopen(path, "rb");
    if (!file)
        return nullptr;
    auto movie = std::make_unique<LoadedMovie>();
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        if (size > 0 && size < 0x7FFFFFFF && std::fseek(file, 0, SEEK_SET) == 0) {
            movie->bytes.reset(new unsigned char[static_cast<std::size_t>(size)]);
            if (std::fread(movie->bytes.get(), 1, static_cast<std::size_t>(size), file) == static_cast<std::size_t>(size)) {
                movie->data = movie->bytes.get();
                movie->size = static_cast<std::uint32_t>(size);
            }
        }
    }
    std::fclose(file);
    if (!movie->data)
        return nullptr;
    return movie.release();
}

void ReleaseMovieFile(MappedView* view)
{
    delete static_cast<LoadedMovie*>(view);
}
