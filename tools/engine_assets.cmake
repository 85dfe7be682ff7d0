# The engine's own textures, made by a tool of ours at build time: "Temp/SkyBox.tex" (the default
# environment cube map) and "Common/white.tex" (the lightmap of a scene without a course).
add_executable(make_engine_textures ${CMAKE_CURRENT_LIST_DIR}/engine_assets/MakeEngineTextures.cpp)
target_link_libraries(make_engine_textures PRIVATE render)

set(engine_textures ${GAME_RUN_DIR}/Resource/Temp/SkyBox.tex ${GAME_RUN_DIR}/Resource/Common/white.tex)
add_custom_command(OUTPUT ${engine_textures}
  COMMAND make_engine_textures ${GAME_RUN_DIR}/Resource
  DEPENDS make_engine_textures
  COMMENT "Engine textures: Temp/SkyBox.tex, Common/white.tex"
  VERBATIM)
add_custom_target(engine_textures ALL DEPENDS ${engine_textures})
