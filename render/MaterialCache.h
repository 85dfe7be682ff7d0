#pragma once
// The device's material cache and the material factory map.
//
// RenderDevice::GetMaterial (defined in MaterialCache.cpp) finds a material by its dotted data
// path ("material.road" is the node road of Resource/Data/material.g), creates it by its "class"
// through the material factory map, loads it once and shares it by reference until a scene
// switch finds it held by the cache alone. A missing definition or an unknown class is logged
// and gives the default material (a diffuse checkerboard), cached under the name like any other.
//
// Engine start-up creates the factory map and registers "standard" in it:
//     SetMaterialFactoryMap(new MaterialFactoryMap);
//     RegisterStandardMaterial(*GetMaterialFactoryMap());
// Main thread only.

#include <map>
#include <string>

class Material;

// Class name -> creator of a new material with one reference (the shape of every factory map of
// the program).
using MaterialFactoryMap = std::map<std::string, Material* (*)(), std::less<>>;

// The map of the running program; null outside engine start-up and shut-down.
MaterialFactoryMap* GetMaterialFactoryMap();
void SetMaterialFactoryMap(MaterialFactoryMap* map);
// Adds the class "standard" (StandardMaterial); a name already present keeps its creator.
void RegisterStandardMaterial(MaterialFactoryMap& map);
