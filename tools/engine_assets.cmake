# The pictures of the engine's own textures, drawn by a tool of ours at build time into the
# source asset tree the resource build reads (Asset/CMakeLists.txt): the six faces of the default
# environment cube map ("Temp/SkyBox.tex") and the lightmap of a scene without a course
# ("Common/white.tex").
add_executable(make_engine_textures ${CMAKE_CURRENT_LIST_DIR}/engine_assets/MakeEngineTextures.cpp)
target_link_libraries(make_engine_textures PRIVATE render)
